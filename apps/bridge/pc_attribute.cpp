#include "apps/bridge/pc_attribute.h"

#include <array>
#include <limits>

namespace apps::bridge {

namespace {

struct Rgb {
    int red, green, blue;
};

// The colours of the PC's text modes, as its colour display shows them.
constexpr std::array<Rgb, 16> kPcColours{{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

// The terminal's colours 0 to 7 (black, red, green, yellow, blue, magenta,
// cyan, white) as PC colours; 8 to 15 are the same with intensity.
constexpr std::array<uint8_t, 8> kTerminalToPc{0, 4, 2, 6, 1, 5, 3, 7};

// xterm's palette beyond 16: a 6 x 6 x 6 cube, then 24 greys.
Rgb xterm_colour(uint8_t index) {
    if (index >= 232) {
        int grey = 8 + 10 * (index - 232);
        return {grey, grey, grey};
    }
    int cube = index - 16;
    auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

uint8_t pc_colour(const Colour& colour, uint8_t default_colour, bool dark_only) {
    switch (colour.kind) {
        case Colour::Kind::kDefault:
            return default_colour;
        case Colour::Kind::kIndexed:
            if (colour.index < 16) {
                uint8_t pc =
                    static_cast<uint8_t>(kTerminalToPc[colour.index & 7] | (colour.index & 8));
                return dark_only ? static_cast<uint8_t>(pc & 7) : pc;
            } else {
                Rgb rgb = xterm_colour(colour.index);
                return nearest_pc_colour(static_cast<uint8_t>(rgb.red),
                                         static_cast<uint8_t>(rgb.green),
                                         static_cast<uint8_t>(rgb.blue), dark_only);
            }
        case Colour::Kind::kRgb:
            return nearest_pc_colour(colour.red, colour.green, colour.blue, dark_only);
    }
    return default_colour;
}

}  // namespace

uint8_t nearest_pc_colour(uint8_t red, uint8_t green, uint8_t blue, bool dark_only) {
    uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (uint8_t i = 0; i < (dark_only ? 8 : 16); ++i) {
        const Rgb& pc = kPcColours[i];
        int dr = red - pc.red, dg = green - pc.green, db = blue - pc.blue;
        // Weighted as the eye weighs them: green most, blue least.
        int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < best_distance) best_distance = distance, best = i;
    }
    return best;
}

uint8_t pc_attribute(const TerminalCell& cell) {
    uint8_t foreground = pc_colour(cell.foreground, kPcNormal, false);
    uint8_t background = pc_colour(cell.background, 0, true);
    // Bold is the bright colour, as on most terminals.
    if (cell.bold) foreground |= kPcIntensity;
    if (cell.reverse) {
        uint8_t dark_foreground = static_cast<uint8_t>(foreground & 7);
        foreground = background;
        background = dark_foreground;
    }
    uint8_t attribute = static_cast<uint8_t>(foreground | background << 4);
    if (cell.blink) attribute |= kPcBlink;
    return attribute;
}

}  // namespace apps::bridge

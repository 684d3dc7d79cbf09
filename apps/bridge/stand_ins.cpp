/*
 * Turns a Unicode character into the one byte the PC shows for it: printable ASCII passes
 * unchanged, a fixed table is searched for the rest, and what neither covers becomes
 * kUnknownCharacter.
 */
#include "apps/bridge/stand_ins.h"

#include <array>

namespace apps::bridge {

namespace {

struct StandIn {
    char32_t unicode;
    uint8_t pc;
};

// Adding a row means raising 38 too, or the table does not compile.
constexpr std::array<StandIn, 38> kStandIns{{
    {U'\u2018', '\''}, {U'\u2019', '\''}, {U'\u201A', '\''}, {U'\u201B', '\''}, {U'\u2032', '\''},
    {U'\u201C', '"'},  {U'\u201D', '"'},  {U'\u201E', '"'},  {U'\u2033', '"'},  {U'\u2010', '-'},
    {U'\u2011', '-'},  {U'\u2012', '-'},  {U'\u2013', '-'},  {U'\u2014', '-'},  {U'\u2015', '-'},
    {U'\u2212', '-'},  {U'\u2026', '.'},  {U'\u2039', '<'},  {U'\u203A', '>'},  {U'\u2022', 0x07},
    {U'\u00A9', 'c'},  {U'\u00AE', 'r'},  {U'\u2122', 'T'},  {U'\u20AC', 'E'},  {U'\u2501', 0xC4},
    {U'\u2503', 0xB3},                                                           // heavy lines
    {U'\u250F', 0xDA}, {U'\u2513', 0xBF}, {U'\u2517', 0xC0}, {U'\u251B', 0xD9},  // heavy corners
    {U'\u256D', 0xDA}, {U'\u256E', 0xBF}, {U'\u2570', 0xC0}, {U'\u256F', 0xD9},  // rounded corners
    {U'\u2504', 0xC4}, {U'\u2508', 0xC4}, {U'\u2506', 0xB3}, {U'\u250A', 0xB3},  // dashed lines
}};

}  // namespace

uint8_t stand_in(char32_t c) {
    // Control characters and 0x7F never reach the table: 0x41 gives 0x41, while 0x0A and 0x7F give
    // a question mark.
    if (c < 0x80) return c >= 0x20 && c < 0x7F ? static_cast<uint8_t>(c) : kUnknownCharacter;
    for (const StandIn& s : kStandIns)
        if (s.unicode == c) return s.pc;
    return kUnknownCharacter;
}

}  // namespace apps::bridge

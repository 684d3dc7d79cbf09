// normalize_text over a full 80 x 25 colour screen of mixed words, numbers,
// capitals and symbols, read from video memory as a reading command does:
// the whole screen as one range, and line by line.

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "controller/machine/settings_block.h"
#include "controller/text/dictionary.h"
#include "controller/text/normalize_text.h"
#include "controller/text/text_state.h"
#include "pc/memory.h"

namespace {

using namespace controller;

constexpr uint32_t kColumns = 80;
constexpr uint32_t kRows = 25;

constexpr std::string_view kSampleText =
    "In 1987, NASA paid $1,234.56 for 100% of 555-1234; McDonald said: \"Hello!\" "
    "<tag> ---------- 0.5 10am 3.14 iPod category CAT 1,000,000 x=y+z/2 "
    "\xCD\xCD\xCD\xCD \xB3 Total: 12345 (see p.42) e-mail user@host.example  ";

// Each cell takes two bytes, the character at the even offset and its attribute right after it.
// The text repeats without regard to row ends, so row 0 starts at byte 0 of it and row 1 at byte
// 80, and a word can be cut at the right edge.
void fill_screen(pc::Memory& memory) {
    const uint32_t base = pc::linear(pc::kColourVideoSegment, 0);
    for (uint32_t cell = 0; cell < kColumns * kRows; ++cell) {
        memory.write8(base + 2 * cell, static_cast<uint8_t>(kSampleText[cell % kSampleText.size()]));
        memory.write8(base + 2 * cell + 1, 0x07);
    }
}

struct Setup {
    std::unique_ptr<pc::Memory> memory = std::make_unique<pc::Memory>();
    std::unique_ptr<TextState> text = std::make_unique<TextState>();
    SettingsBlock settings = initial_settings();

    explicit Setup(uint8_t case_mode) {
        fill_screen(*memory);
        settings.reading.case_mode = case_mode;
        // The sample has cat inside category and as CAT, and it has e-mail, but new york occurs
        // nowhere in it, so that rule has no text to match.
        for (std::string_view rule : {"/cat/kat/", "/e-mail/ee mail/", "/new york/noo york/"}) {
            dictionary_add(text->dictionary,
                           {reinterpret_cast<const uint8_t*>(rule.data()), rule.size()});
        }
    }
};

void BM_NormalizeWholeScreen(benchmark::State& state) {
    Setup setup(kCaseFull);
    const uint32_t base = pc::linear(pc::kColourVideoSegment, 0);
    for (auto _ : state) {
        // The end is the address of the last cell, not one past it: 2 * 1999 puts it at base +
        // 3998. The range is set inside the timed loop, so its cost counts too.
        set_memory_range(setup.text->range, *setup.memory, base, base + 2 * (kColumns * kRows - 1),
                         kStrideCells);
        normalize_text(*setup.text, setup.settings);
        benchmark::DoNotOptimize(setup.text->speech_length);
    }
    // Items are screen cells, so the rate compares directly with the line-by-line run.
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_NormalizeWholeScreen);

void BM_NormalizeScreenLineByLine(benchmark::State& state) {
    Setup setup(static_cast<uint8_t>(state.range(0)));
    const uint32_t base = pc::linear(pc::kColourVideoSegment, 0);
    for (auto _ : state) {
        for (uint32_t row = 0; row < kRows; ++row) {
            // Row 24 starts at base + 3840 and its last cell is at base + 3998, the same end as
            // the whole-screen range.
            const uint32_t first = base + 2 * kColumns * row;
            set_memory_range(setup.text->range, *setup.memory, first, first + 2 * (kColumns - 1),
                             kStrideCells);
            normalize_text(*setup.text, setup.settings);
            benchmark::DoNotOptimize(setup.text->speech_length);
        }
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_NormalizeScreenLineByLine)->Arg(kCaseSpell)->Arg(kCaseFull);

}  // namespace

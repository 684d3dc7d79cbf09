// Arbitrary screens, settings and dictionaries through normalize_text and
// dictionary_match. Besides what the sanitizers catch, the normaliser must
// leave a terminated text of at most 1024 characters, consume the whole
// range, and give the same text for the same input.
//
// Input: six bytes of settings and flags, a rule count and that many rules
// (a length byte, then the rule), two bytes placing the range, and the rest
// is the screen (characters, or cells of character and attribute).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "controller/machine/settings_block.h"
#include "controller/text/dictionary.h"
#include "controller/text/normalize_text.h"
#include "controller/text/text_state.h"
#include "pc/memory.h"

namespace {

using namespace controller;

// 80 columns by 25 rows by 2 bytes a cell, 4000 bytes: as much video memory as each on-screen run
// clears.
constexpr uint32_t kScreenBytes = 80 * 25 * 2;

// Hands out the fuzzer's bytes in order, as views that copy nothing. Reading past the end gives 0
// or a shorter span, so any input length yields a complete set of settings. at_ never passes
// data_.size(), which keeps the unsigned subtractions from wrapping.
class Input {
public:
    explicit Input(std::span<const uint8_t> data) : data_(data) {}
    uint8_t byte() { return at_ < data_.size() ? data_[at_++] : 0; }
    std::span<const uint8_t> take(size_t n) {
        n = std::min(n, data_.size() - at_);
        auto part = data_.subspan(at_, n);
        at_ += n;
        return part;
    }
    size_t rest_size() const { return data_.size() - at_; }
    std::span<const uint8_t> rest() { return take(rest_size()); }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

// Unlike assert, this still stops the run when NDEBUG is defined.
void check(bool condition) {
    if (!condition) std::abort();
}

// speech_length may equal kSpeechBufferSize, so the two zero bytes need room for two more elements
// behind it. The last line requires that no number is left half read when a text ends.
void check_terminated(const TextState& text) {
    check(text.speech_length <= kSpeechBufferSize);
    check(text.speech_buffer[text.speech_length] == 0);
    check(text.speech_buffer[text.speech_length + 1u] == 0);
    check(text.number_state == 0 && text.pairs_flavour == 0);
}

// The order of the reads is the input format: changing it gives saved inputs another meaning.
SettingsBlock settings_from(Input& input) {
    static constexpr uint8_t kNumbers[] = {kNumbersDigits, kNumbersFull, kNumbersPairs, 'X'};
    static constexpr uint8_t kCases[] = {kCaseSpell, kCaseFull, kCaseOff, '?'};
    SettingsBlock settings = initial_settings();
    settings.general.symbol_level = input.byte() % 6;  // 4 and 5 are out of range
    settings.general.repeat_filter = input.byte();
    settings.general.pause_length = input.byte() % 12;
    // One byte packs four choices. 0x16, for example, gives kNumbersPairs (low bits 2), kCaseFull
    // (next bits 1), acronyms on (0x10 set) and character echo (0x20 clear). 'X' and '?' stand in
    // the tables as modes that have no constant.
    const uint8_t modes = input.byte();
    settings.reading.numbers_mode = kNumbers[modes & 3];
    settings.reading.case_mode = kCases[(modes >> 2) & 3];
    settings.reading.acronym_spelling = (modes & 0x10) ? kAcronymsOn : kAcronymsOff;
    settings.general.keyboard_echo_mode = (modes & 0x20) ? kKeyboardEchoWords : kKeyboardEchoCharacters;
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto memory = std::make_unique<pc::Memory>();
    Input input({data, size});
    const SettingsBlock settings = settings_from(input);
    const uint8_t flags = input.byte();

    auto text = std::make_unique<TextState>();
    text->graphic_announce_flag = (flags & 0x01) ? kFlagOn : 0;
    text->menu_open = (flags & 0x02) ? kFlagOn : 0;
    text->word_echo_marker = (flags & 0x04) ? 1 : 0;
    // Inverted, so that an exhausted input, which reads as 0, leaves the dictionary switched on.
    text->dictionary.dictionary_switch = (flags & 0x08) ? 0 : kFlagOn;
    const bool on_screen = flags & 0x10;
    const uint8_t stride = (flags & 0x20) ? kStridePlain : kStrideCells;

    const unsigned rules = input.byte() % 8;
    for (unsigned i = 0; i < rules; ++i) {
        // A rule has 0 to 47 bytes, fewer if the input ends, and need not be well formed. The
        // store's bounds must hold after each add, whether or not the rule was accepted.
        const auto rule = input.take(input.byte() % 48);
        dictionary_add(text->dictionary, rule);
        const Dictionary& d = text->dictionary;
        check(d.rule_text_free <= d.rule_text_used && d.rule_text_used <= kRuleTextSize);
    }
    const uint8_t skip = input.byte();
    const uint8_t cut = input.byte();
    const auto screen = input.rest().first(std::min<size_t>(input.rest_size(), kScreenBytes));

    // The range: from `skip` bytes in to `cut` bytes before the end; it may be empty.
    const auto screen_size = static_cast<uint32_t>(screen.size());
    uint32_t first = std::min<uint32_t>(skip, screen_size);
    uint32_t last = screen_size > cut ? screen_size - 1 - cut : 0;
    // last is inclusive, so a screen of 0 bytes, with first and last both 0, would pass for a
    // range of one byte without the separate test. An empty range is written as first 1, last 0.
    const bool empty = screen_size == 0 || last < first;
    if (empty) {
        first = 1;
        last = 0;
    }
    if (on_screen) {
        const uint32_t base = pc::linear(pc::kColourVideoSegment, 0);
        // The memory outlives the run and write_block covers only the bytes of screen, so the
        // whole page is cleared to make the result depend on this input alone.
        memory->fill(base, kScreenBytes, 0);
        memory->write_block(base, screen);
        first += base;
        last += base;
        set_memory_range(text->range, *memory, first, last, stride);
    } else {
        set_buffer_range(text->range, screen, first, last, stride);
    }
    // Read back from the range instead of reusing last, since the later checks are about the end
    // the range really holds.
    const uint32_t end = text->range.text_end;
    const uint32_t step = stride_of(text->range);

    normalize_text(*text, settings);
    check_terminated(*text);
    check(empty || text->range.text_start > end);
    const uint16_t length = text->speech_length;
    // The second pass reuses speech_buffer, so the first text is copied out. check_terminated has
    // already shown that length fits.
    uint8_t spoken[kSpeechBufferSize];
    std::memcpy(spoken, text->speech_buffer.data(), length);

    // Only the start is put back. Everything else in the text state carries over, so anything the
    // first pass leaves behind that alters the output shows up as a difference.
    text->range.text_start = first;
    normalize_text(*text, settings);
    check_terminated(*text);
    check(text->speech_length == length);
    check(std::memcmp(spoken, text->speech_buffer.data(), length) == 0);

    if (!empty) {
        // The limit of 64 positions bounds the time one input can take.
        unsigned tries = 0;
        for (uint32_t p = first; p <= end && tries < 64; p += step, ++tries) {
            const bool matched = dictionary_match(*text, p);
            // Tested before the miss is skipped, because the flag must agree with the return value
            // then too.
            check((text->handled_flag != 0) == matched);
            if (!matched) continue;
            // A match must advance, and may end at most one step past the last position: with end
            // 158 and step 2, up to 160.
            check(text->dictionary.match_end > p && text->dictionary.match_end <= end + step);
            check(text->dictionary.replacement_length < kReplacementSize);
        }
    }
    dictionary_erase(text->dictionary, screen.first(std::min<size_t>(screen.size(), 4)));
    const Dictionary& d = text->dictionary;
    check(d.rule_text_free <= d.rule_text_used && d.rule_count <= kRuleSlots);
    return 0;
}

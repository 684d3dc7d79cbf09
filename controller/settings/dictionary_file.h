#pragma once
// The dictionary file: the pronunciation rules as lines of text, one rule a
// line, so that they can be written with an editor too. Lines end with LF
// (a CR before it is no part of the line); a file written here ends every
// line with CR LF and the whole with one Ctrl-Z.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "controller/text/dictionary.h"

namespace controller {

struct SettingsPart;

inline constexpr std::string_view kStartupDictionaryName = "YARO.YDF";
inline constexpr size_t kDictionaryLineSize = 255;
inline constexpr uint8_t kDictionaryFileEnd = 0x1A;
// The longest file a dictionary gives: every stored rule (terminators
// included) one byte longer for CR LF, and the Ctrl-Z.
inline constexpr size_t kDictionaryFileMaxSize = kRuleTextSize + kRuleSlots + 1;

// One line being read.
struct DictionaryLine {
    std::array<uint8_t, kDictionaryLineSize> text{};
    size_t length = 0;
    // Characters beyond the 255th were dropped.
    bool cut = false;
};

// Takes the next byte of a file. At a line end the line is added as a rule.
// A line longer than 255 characters is kept to its first 255, so its rule
// is loaded when its three delimiters are among them (what follows the
// third delimiter is ignored anyway). A line that is no rule (an empty
// line, fewer than three delimiters, an empty pattern) is skipped. Returns
// false once nothing more can be added: the rest of the file is not read.
bool dictionary_take_byte(Dictionary& dictionary, DictionaryLine& line, uint8_t byte);

// Service function 3: the rules of the file replace the dictionary's. When
// the file cannot be opened for error 4, 5 or 12 the error is said and the
// dictionary stays as it was; for any other error (a missing file) the
// dictionary is left empty. Returns 0.
uint8_t dictionary_load(SettingsPart& resident, const char* name);
// Service function 4: the rules in slot order. Returns 0; a save that fails
// says why (a message).
uint8_t dictionary_save(SettingsPart& resident, const char* name);
// At installation, after the configuration: "YARO.YDF" when it is there,
// its messages on the console.
void dictionary_startup_load(SettingsPart& resident);

// The file dictionary_save writes; returns its length.
size_t dictionary_image(const Dictionary& dictionary,
                        std::span<uint8_t, kDictionaryFileMaxSize> image);

}  // namespace controller

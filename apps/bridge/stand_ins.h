#pragma once
// What the PC shows for a program's character: code page 437's own where it
// has it, else the nearest form it has, so that a name in another script or
// with another accent is heard as something rather than nothing:
//   - a few typographic marks and box-drawing lines by a table of their
//     one-cell forms (straight quotes for curly ones, a hyphen for dashes,
//     the single-line box for the heavy and rounded ones);
//   - other scripts transliterated to Latin by ICU ("Привет" is "Privet",
//     "Ελλάδα" "Elláda", 中 "zh"), Greek letters too where the code page
//     draws them as mathematical signs (α, π, Σ);
//   - a Latin letter the code page lacks as the same letter with an accent
//     it has (ǻ as å, Hungarian ő and ű as ö and ü), else as ICU's ASCII
//     form of it (ł as l, ø as o);
//   - anything else as a question mark.
// A cell holds one of the PC's characters: a character two cells wide gets
// the first two of its form, a narrow one the first.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace apps::bridge {

constexpr uint8_t kUnknownCharacter = '?';

// [0] for the character's cell; [1] for the right half of a wide one.
using PcForm = std::array<uint8_t, 2>;

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    PcForm pc_form(char32_t c);
    // The whole nearest form, as many of the PC's characters as it takes.
    std::string nearest(char32_t c);

private:
    struct Transliterators;  // ICU's, made when first needed
    std::string latin_form(char32_t c);
    Transliterators& transliterators();

    std::unique_ptr<Transliterators> transliterators_;
    std::unordered_map<char32_t, PcForm> known_;
};

}  // namespace apps::bridge

#include "apps/bridge/stand_ins.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <optional>

#include "pc/cp437.h"

namespace apps::bridge {

namespace {

struct StandIn {
    char32_t unicode;
    uint8_t pc;
};

// Marks and lines whose nearest form fits one cell, where ICU's ASCII form
// would take several ("(C)") or has none (the heavy box).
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

// Hungarian's double acute is written as a diaeresis where it is missing.
constexpr char32_t kDoubleAcute = U'\u030B';
constexpr char32_t kDiaeresis = U'\u0308';

// Forms are kept once found; a program that shows every character there is
// empties the store now and then instead of filling memory.
constexpr size_t kMostKnown = 65536;

bool printable_ascii(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

// The code page's own character, or the table's one-cell form.
std::optional<uint8_t> one_cell_form(char32_t c) {
    if (printable_ascii(c)) return static_cast<uint8_t>(c);
    if (c < 0x80) return std::nullopt;
    if (std::optional<uint8_t> code = pc::cp437_from_unicode(c)) return code;
    for (const StandIn& s : kStandIns)
        if (s.unicode == c) return s.pc;
    return std::nullopt;
}

// The code page draws a few Greek letters as mathematical signs (alpha,
// pi, sigma), which the screen reader does not speak as letters: a letter
// of a script other than Latin is transliterated even where the code page
// has it, so that a Greek word is read as a word.
bool letter_of_another_script(char32_t c) {
    if (!u_isalpha(static_cast<UChar32>(c))) return false;
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_SUCCESS(status) && script != USCRIPT_LATIN && script != USCRIPT_COMMON &&
           script != USCRIPT_INHERITED;
}

std::u32string code_points(const icu::UnicodeString& text) {
    std::u32string out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        out += static_cast<char32_t>(text.char32At(i));
    return out;
}

std::u32string transliterated(const icu::Transliterator* transliterator, char32_t c) {
    icu::UnicodeString text(static_cast<UChar32>(c));
    if (transliterator != nullptr) transliterator->transliterate(text);
    return code_points(text);
}

}  // namespace

// Made once a bridge first meets a character that needs them: loading
// ICU's rules takes some milliseconds that a session in ASCII never pays.
struct StandIns::Transliterators {
    std::unique_ptr<icu::Transliterator> to_latin;  // other scripts to Latin
    std::unique_ptr<icu::Transliterator> to_ascii;  // Latin letters to ASCII
    const icu::Normalizer2* decompose = nullptr;
    const icu::Normalizer2* compose = nullptr;
};

StandIns::StandIns() = default;
StandIns::~StandIns() = default;

StandIns::Transliterators& StandIns::transliterators() {
    if (transliterators_) return *transliterators_;
    transliterators_ = std::make_unique<Transliterators>();
    // What ICU cannot give is left out: its step is then skipped.
    auto make = [](const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    };
    transliterators_->to_latin = make("Any-Latin");
    transliterators_->to_ascii = make("Latin-ASCII");
    UErrorCode status = U_ZERO_ERROR;
    transliterators_->decompose = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) transliterators_->decompose = nullptr;
    status = U_ZERO_ERROR;
    transliterators_->compose = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) transliterators_->compose = nullptr;
    return *transliterators_;
}

std::string StandIns::latin_form(char32_t c) {
    if (std::optional<uint8_t> code = one_cell_form(c))
        return std::string(1, static_cast<char>(*code));
    if (c < 0x80) return {};
    Transliterators& icu = transliterators();
    if (icu.decompose != nullptr && icu.compose != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        std::u32string parts = code_points(
            icu.decompose->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status));
        if (U_SUCCESS(status) && parts.size() > 1) {
            // The base letter with one of its accents, where the code page has that.
            for (size_t i = 1; i < parts.size(); ++i) {
                char32_t mark = parts[i] == kDoubleAcute ? kDiaeresis : parts[i];
                UChar32 composed = icu.compose->composePair(static_cast<UChar32>(parts[0]),
                                                            static_cast<UChar32>(mark));
                if (composed < 0) continue;
                if (std::optional<uint8_t> code =
                        pc::cp437_from_unicode(static_cast<char32_t>(composed)))
                    return std::string(1, static_cast<char>(*code));
            }
            if (std::optional<uint8_t> code = one_cell_form(parts[0]))
                return std::string(1, static_cast<char>(*code));
        }
    }
    std::string ascii;
    for (char32_t a : transliterated(icu.to_ascii.get(), c))
        if (printable_ascii(a)) ascii += static_cast<char>(a);
    return ascii;
}

std::string StandIns::nearest(char32_t c) {
    if (!letter_of_another_script(c)) {
        if (std::optional<uint8_t> code = one_cell_form(c))
            return std::string(1, static_cast<char>(*code));
    }
    if (c < 0x80) return std::string(1, static_cast<char>(kUnknownCharacter));
    std::string form;
    for (char32_t latin : transliterated(transliterators().to_latin.get(), c))
        form += latin_form(latin);
    return form.empty() ? std::string(1, static_cast<char>(kUnknownCharacter)) : form;
}

PcForm StandIns::pc_form(char32_t c) {
    if (printable_ascii(c)) return {static_cast<uint8_t>(c), ' '};
    if (auto known = known_.find(c); known != known_.end()) return known->second;
    const std::string form = nearest(c);
    const PcForm cells{static_cast<uint8_t>(form[0]),
                       form.size() > 1 ? static_cast<uint8_t>(form[1]) : uint8_t{' '}};
    if (known_.size() >= kMostKnown) known_.clear();
    known_.emplace(c, cells);
    return cells;
}

}  // namespace apps::bridge

#include "host/scenario/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace host {

namespace {

// The matcher keeps its backtracking state on the heap, never on the
// stack; these bound the work and the memory a match may take, so a
// pathological pattern fails its check instead of taking the runner down.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;
constexpr size_t kErrorBytes = 256;

}  // namespace

struct Pattern::Regex {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Regex() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

std::optional<Pattern> Pattern::compile(const std::string& text, std::string& error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    auto regex = std::make_shared<Regex>();
    // Bytes, not UTF-8; $ only at the very end, as in ECMAScript.
    regex->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF, &code, &offset, nullptr);
    if (!regex->code) {
        PCRE2_UCHAR message[kErrorBytes];
        pcre2_get_error_message(code, message, sizeof message);
        error = std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset);
        return std::nullopt;
    }
    regex->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(regex->context, kMatchLimit);
    pcre2_set_heap_limit(regex->context, kHeapLimitKib);
    Pattern pattern;
    pattern.text_ = text;
    pattern.regex_ = std::move(regex);
    return pattern;
}

bool Pattern::matches_whole(std::string_view subject) const {
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(regex_->code, nullptr);
    int result = pcre2_match(regex_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, data, regex_->context);
    pcre2_match_data_free(data);
    // A match that hits a limit counts as none.
    return result >= 0;
}

}  // namespace host

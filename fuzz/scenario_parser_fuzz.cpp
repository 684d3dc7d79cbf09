// Arbitrary scenario files through the parser. Besides what the sanitizers
// catch: every refused line is named by a line number of the file, in
// order; parsing is the same twice; a regular expression that compiled is
// matched (within its bounds) against the file's first bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/scenario/parser.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

int lines_in(std::string_view text) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::Scenario scenario = host::parse_scenario(text);
    const int lines = lines_in(text);
    int previous = 0;
    for (const auto& error : scenario.errors) {
        check(error.line >= 1 && error.line <= lines && error.line >= previous);
        check(!error.message.empty());
        previous = error.line;
    }
    previous = 0;
    for (const host::Step& step : scenario.steps) {
        check(step.line >= 1 && step.line <= lines && step.line >= previous);
        previous = step.line;
        const host::Pattern* pattern = nullptr;
        if (const auto* say = std::get_if<host::action::ExpectSayMatches>(&step.action)) pattern = &say->pattern;
        if (const auto* console = std::get_if<host::action::ExpectConsole>(&step.action))
            if (console->pattern) pattern = &*console->pattern;
        if (pattern) pattern->matches_whole(text.substr(0, 64));
    }
    const host::Scenario again = host::parse_scenario(text);
    check(again.steps.size() == scenario.steps.size() && again.errors.size() == scenario.errors.size());
    for (size_t i = 0; i < scenario.errors.size(); ++i)
        check(again.errors[i].message == scenario.errors[i].message);
    return 0;
}

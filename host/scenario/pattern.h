#pragma once
// A scenario's regular expression (Perl syntax, close to ECMAScript's):
// matched against a whole text, byte for byte (code page 437, not UTF-8),
// by a matcher that does not recurse on the stack and stops at a bound of
// work and memory, so neither a long text nor a deeply nested pattern can
// take the runner down.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Pattern {
public:
    // The pattern, or nothing with `error` set when it does not compile
    // (bad syntax, nested too deeply, too large).
    static std::optional<Pattern> compile(const std::string& text, std::string& error);

    const std::string& text() const { return text_; }
    // Whether the whole of `subject` matches; a match that reaches the
    // bound of work or memory counts as none.
    bool matches_whole(std::string_view subject) const;

private:
    struct Regex;
    std::string text_;
    std::shared_ptr<const Regex> regex_;
};

}  // namespace host

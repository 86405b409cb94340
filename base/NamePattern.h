#pragma once
// A regular expression (ECMAScript grammar) over UTF-16 names, matched as a
// whole or replaced wherever it matches. Kept apart so that the standard
// library's regex machinery is built once.
#include <memory>
#include <string>
#include <string_view>

class NamePattern {
public:
    NamePattern();
    ~NamePattern();
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    // False when the pattern does not compile; nothing matches then.
    bool Compile(std::u16string_view pattern);
    // The whole name matches; false for a pattern that failed or ran too long.
    bool Matches(std::u16string_view name) const;
    // Every match in the text replaced by the format ("$1", "$&", "$$" as in
    // ECMAScript). False (text untouched) for a pattern that failed or ran too long.
    bool ReplaceAll(std::u16string& text, std::u16string_view format) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

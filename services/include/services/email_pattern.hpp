#pragma once
// The e-mail address pattern (PCRE2 in UTF mode): a dot-separated local part or a quoted string,
// an at sign, dot-terminated domain labels and a final label with an optional dot. The match is
// case-sensitive and covers the whole text.
//
// The pattern's nested repetitions can make a backtracking matcher explode on hostile texts, so a
// match runs under a match limit and a depth limit, and a text longer than an address can be (254
// bytes) is refused before any match. Hitting a limit, or a text that is not UTF-8, is "not valid".
//
//   services::EmailPattern pattern;           // compiled once
//   pattern.matches("name@example.org");      // true

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace services {

class EmailPattern {
public:
    static constexpr std::size_t kMaxAddressBytes = 254;
    static constexpr std::uint32_t kMatchLimit = 20000;
    static constexpr std::uint32_t kDepthLimit = 2000;

    EmailPattern();
    ~EmailPattern();
    EmailPattern(const EmailPattern&) = delete;
    EmailPattern& operator=(const EmailPattern&) = delete;

    bool matches(std::string_view text) const;

    enum class Outcome { Match, NoMatch, TooLong, LimitReached, NotUtf8 };
    // The same decision, with why a text was refused (tests, the benchmark).
    Outcome decide(std::string_view text) const;

    static const char* patternText();

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace services

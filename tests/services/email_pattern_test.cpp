#include "services/email_pattern.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace services_test {
namespace {

using Outcome = services::EmailPattern::Outcome;

TEST(EmailPattern, AcceptsAndRefusesAddressesByTheirShape) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"name@example.org", true},
        {"first.last@sub.example.co.uk", true},
        {"a@b.c", true},
        {"x@example.org.", true}, // a final dot is allowed
        {"o'brien+news@example.org", true},
        {"!#$%&'*+-/=?^_`{|}~@example.org", true},
        {"zo\xc3\xa9@caf\xc3\xa9.fr", true}, // letters beyond ASCII in both parts
        {"\"john doe\"@example.org", true},
        {"\"quoted \\\" quote\"@example.org", true},
        {"\"folded\r\n white\"@example.org", true},
        {"user@my-host_1.example~x.org", true},
        {"user@1.example.org", true},
        {"", false},
        {"name", false},
        {"name@", false}, // nothing after the at sign
        {"@example.org", false},
        {"name@example", false},     // at least one dot-terminated label
        {"Name@example.org", false}, // case-sensitive: addresses are lower-cased first
        {"name@Example.org", false},
        {".name@example.org", false},
        {"name.@example.org", false},
        {"na..me@example.org", false},
        {"name@-example.org", false},
        {"name@example-.org", false},
        {"name@example.org2", false}, // the final label ends with a letter
        {"name@example..org", false},
        {"na me@example.org", false},
        {"name@exa mple.org", false},
        {"name@example.org\n", false}, // the whole text, no trailing line end
        {"two@at@example.org", false},
        {"\"unclosed@example.org", false},
        {"\"bad\"quote\"@example.org", false},
        {std::string("nul\0@example.org", 16), false},
        {"name@example.org'; DROP TABLE users; --", false},
        {"<script>@example.org", false},
        {"\xff\xfe@example.org", false}, // not UTF-8
    };
    const services::EmailPattern pattern;
    for (const auto& c : cases) {
        EXPECT_EQ(pattern.matches(c.text), c.valid) << "\"" << c.text << "\"";
    }
}

TEST(EmailPattern, RefusesTooLongTextsBeforeMatchingAndHostileOnesWithinItsLimits) {
    const services::EmailPattern pattern;
    const std::string domain = "@example.org";
    const std::string fits = std::string(254 - domain.size(), 'a') + domain;
    EXPECT_EQ(pattern.decide(fits), Outcome::Match);
    EXPECT_EQ(pattern.decide("a" + fits), Outcome::TooLong);
    EXPECT_EQ(pattern.decide("\xff@example.org"), Outcome::NotUtf8);

    // Dots inside labels and between them: every split is tried before the last character fails.
    std::string hostile = "a@";
    while (hostile.size() < 252) {
        hostile += "a.";
    }
    hostile += "!";
    const Outcome outcome = pattern.decide(hostile);
    EXPECT_TRUE(outcome == Outcome::LimitReached || outcome == Outcome::NoMatch);
    EXPECT_FALSE(pattern.matches(hostile));
}

} // namespace
} // namespace services_test

#include "services/md5.hpp"

#include <gtest/gtest.h>

namespace services_test {
namespace {

TEST(Md5, KnownVectorsAsLowerCaseHexadecimal) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // The bytes of the UTF-8 text, not its characters; a NUL byte counts.
        {"\xc3\xa9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(services::Md5Hex(c.text), c.digest) << "\"" << c.text << "\"";
    }
}

} // namespace
} // namespace services_test

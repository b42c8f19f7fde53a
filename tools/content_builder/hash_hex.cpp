/*
 * Mixes the text byte by byte into a 64-bit number and prints it with leading zeros.
 */
#include "hash_hex.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace content_builder {

std::string hashHex(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a, 64 bits
    // Unsigned, so bytes above 127 are not sign-extended into the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

} // namespace content_builder

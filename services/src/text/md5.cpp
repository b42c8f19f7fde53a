/*
 * Turns bytes into their MD5 digest as lower-case hexadecimal text, with the crypto library opened
 * on the first call. The two functions found there are kept for later calls; if either is missing
 * or the digest fails, Md5Hex throws.
 */
#include "services/md5.hpp"

#include "engine/dynamic_library.hpp"

#include <openssl/evp.h>
#include <stdexcept>

namespace services {
namespace {

// Only the newsletter's keys need a digest: the crypto library is opened then, not at start-up.
struct Digests {
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
};

const Digests& digests() {
    // Runs once, so a failed load is remembered too and is not tried again.
    static const Digests loaded = [] {
        static engine::DynamicLibrary library("libcrypto.so.3");
        Digests d;
        if (library.problem().empty()) {
            library.bind(d.digest, "EVP_Digest");
            library.bind(d.md5, "EVP_md5");
        }
        return d;
    }();
    return loaded;
}

} // namespace

std::string Md5Hex(std::string_view bytes) {
    const Digests& d = digests();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!d.digest || !d.md5 || d.digest(bytes.data(), bytes.size(), digest, &length, d.md5(), nullptr) != 1) {
        throw std::runtime_error("the MD5 digest is not available");
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xA7 gives "a7".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace services

#pragma once
// MD5 digest of bytes, as 32 lower-case hexadecimal digits (OpenSSL's EVP interface). A key, not
// a protection: MD5 is used where a record's name must be the digest of a text.

#include <string>
#include <string_view>

namespace services {

std::string Md5Hex(std::string_view bytes);

} // namespace services

#pragma once
// Writing a file so that a reader only ever finds the old file or the whole new one: the bytes go
// to a temporary name beside it, are flushed to the disk, and the temporary file is renamed over
// the target. On any failure the temporary file is removed and the target is left as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace services::capture {

// False with a one-line reason on failure.
bool writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string& error);

} // namespace services::capture

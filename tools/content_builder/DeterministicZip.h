#pragma once

#include <filesystem>
#include <string>

namespace content {

// Gives every entry of a zip archive the same fixed time, so that the same content always makes
// the same bytes (archive writers stamp entries with the time they were added).
bool fixZipTimes(const std::filesystem::path& archive, std::string& error);

} // namespace content

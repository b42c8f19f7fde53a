#pragma once
// Small file helpers shared by the layers above.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes a file so that readers see either the old or the new content, never a part: a temporary
// file in the same folder, flushed to disk, then renamed over the target. On failure the old file
// stays, the temporary file is removed, and error (when given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

// Makes the folder (and its parents) and checks that a file can be written in it; on failure
// error says why ("Not a directory", "Permission denied", ...).
bool prepareWritableFolder(const std::filesystem::path& folder, std::string* error = nullptr);

} // namespace engine

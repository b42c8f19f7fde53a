#pragma once

#include "audio_content.hpp"
#include "sources.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

// Writes content-index.json (every package's files with their sizes, and every bank's events) and
// sizes.md (the size table of docs/content.md) beside the built content.
bool writeReport(const Sources& sources, const std::vector<AudioPackage>& audio,
                 const std::filesystem::path& root, std::string& error);

} // namespace content_builder

#pragma once

#include "media.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace content_builder {

// Writes beds.md beside the built content: for every loop its length, A-weighted and plain level,
// share of energy below 100 Hz, and its encoded seam (jump, largest step, quality it took), with the
// spread of the A-weighted levels of the music and of the ambience beds.
bool writeBedReport(const std::map<std::string, Medium>& media, const std::filesystem::path& dir,
                    std::string& error);

} // namespace content_builder

#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace content_builder {

// A picture made from an SVG template of assets/art: "{{name}}" places are filled from the
// travel's palette and the picture's own values, then rsvg-convert renders it to PNG.
struct PictureJob {
    std::string name;  // PNG file name in its destination
    std::string place; // "content", or "amorce" / "full" of travel `travel`
    int travel = 0;
    std::filesystem::path svg;
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> values;
};

struct RenderedPicture {
    PictureJob job;
    std::filesystem::path png;
};

// Reads assets/art/art.json into the list of pictures to make.
bool readArt(const std::filesystem::path& artDir, std::vector<PictureJob>& out, std::string& error);

// Renders the pictures (cached in the work folder by a hash of the filled SVG and its size).
bool renderArt(const std::vector<PictureJob>& jobs, const std::filesystem::path& workDir, unsigned workers,
               std::vector<RenderedPicture>& out, std::string& error);

} // namespace content_builder

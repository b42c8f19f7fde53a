#pragma once

#include <filesystem>
#include <map>
#include <mutex>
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

// The contrast of every text colour of the art against its background, gathered from many jobs.
class ContrastFigures {
public:
    void add(const std::string& what, double ratio);
    // The lowest ratio and what it belongs to; false when nothing was measured.
    bool lowest(std::string& what, double& ratio) const;
    // Fails, naming each one, when any ratio is under the minimum; writes contrast.md in `dir`.
    bool finish(const std::filesystem::path& dir, std::string& error) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, double> ratios_;
};

// Reads assets/art/art.json (and the travel pictures of assets/art/*.art.json) into the list of
// pictures to make, and measures the palettes' text colours ("textColours": pairs of palette
// names, the text's colour and the one it is drawn on).
bool readArt(const std::filesystem::path& artDir, std::vector<PictureJob>& out, ContrastFigures& contrast,
             std::string& error);

// Renders the pictures (cached in the work folder by a hash of the filled SVG and its size) and
// measures the text each one draws against what lies beneath it.
bool renderArt(const std::vector<PictureJob>& jobs, const std::filesystem::path& workDir, unsigned workers,
               std::vector<RenderedPicture>& out, ContrastFigures& contrast, std::string& error);

} // namespace content_builder

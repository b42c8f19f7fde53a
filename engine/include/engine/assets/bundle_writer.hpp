#pragma once
// Writes asset bundles in the format AssetBundle reads (docs/bundle-format.md), for the content
// builder and for tests. Names are checked with the same rules the reader applies.

#include "engine/assets/bundle_rules.hpp"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName) : name_(std::move(bundleName)) {}

    // False (and error says why) for a refused or repeated name.
    bool addScene(const std::string& sceneName, std::string text, std::string* error = nullptr);
    bool addTemplate(const std::string& templateName, std::string text, std::string* error = nullptr);
    bool addPicture(const std::string& pictureName, std::string pngBytes, std::string* error = nullptr);
    bool addEntry(const std::string& entryName, std::string bytes, std::string* error = nullptr);

    // The archive, written under a temporary name and renamed into place.
    bool write(const std::filesystem::path& path, std::string* error = nullptr) const;
    // The companion ".manifest" text: bundle name and each entry's size and CRC-32.
    std::string manifestText() const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace engine

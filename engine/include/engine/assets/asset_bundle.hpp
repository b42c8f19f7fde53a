#pragma once
// Asset bundles: archives of scenes, templates and the pictures they use (docs/bundle-format.md).
//
//   auto bundle = engine::AssetBundle::loadFromFile(path);   // null (and a log line) if refused
//   // its scenes now load by their plain names through the scene manager
//   auto png = bundle->picture("map/background.png");         // bytes, read in memory
//   bundle->unload(true);                                     // scenes gone, pictures released
//
// Entries are read in memory by name; nothing is ever extracted to disk.

#include "engine/assets/bundle_rules.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneManager;
class BundleSceneSource;

struct Picture {
    std::string name;
    std::string bytes; // encoded (PNG)
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Opens and checks the archive, then makes its scenes loadable through `scenes` (the running
    // application's scene manager when null and one exists).
    static std::shared_ptr<AssetBundle>
    loadFromFile(const std::filesystem::path& path, SceneManager* scenes = nullptr, BundleLimits limits = {});
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    bool isLoaded() const { return archive_ != nullptr; }

    std::vector<std::string> entryNames() const;
    std::vector<std::string> sceneNames() const;
    bool hasEntry(std::string_view entryName) const;
    std::optional<std::string> readEntry(std::string_view entryName) const;
    std::optional<std::string> sceneText(std::string_view sceneName) const;
    std::optional<std::string> templateText(std::string_view templateName) const;
    // Pictures under "pictures/", cached while the bundle is open.
    std::shared_ptr<const Picture> picture(std::string_view pictureName);

    // Its scenes leave the scene manager and the archive closes. With unloadAllLoadedObjects the
    // pictures cached from it are released too (holders keep only their own copies).
    void unload(bool unloadAllLoadedObjects);

    // Every bundle that is open right now.
    static std::vector<std::shared_ptr<AssetBundle>> allLoadedAssetBundles();

    struct Archive; // the open archive (private to the implementation)

private:
    AssetBundle() = default;
    std::filesystem::path path_;
    std::string name_;
    std::unique_ptr<Archive> archive_;
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures_;
    std::shared_ptr<BundleSceneSource> source_;
    SceneManager* scenes_ = nullptr;
    const void* sceneOwner_ = nullptr; // the application whose scene manager holds the source
};

} // namespace engine

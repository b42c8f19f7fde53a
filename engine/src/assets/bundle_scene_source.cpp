/*
 * Answers scene and template lookups from a bundle it refers to weakly, so an expired bundle or an
 * absent entry gives nullopt.
 */
#include "engine/assets/bundle_scene_source.hpp"

#include "engine/assets/asset_bundle.hpp"

namespace engine {

std::string BundleSceneSource::describe() const {
    auto b = bundle_.lock();
    return b ? "bundle " + b->path().string() : "an unloaded bundle";
}

std::optional<SourceText> BundleSceneSource::scene(std::string_view name) {
    // The locked pointer keeps the bundle alive until the text has been copied out.
    auto b = bundle_.lock();
    if (!b || !isPlainName(name)) {
        return std::nullopt;
    }
    auto text = b->sceneText(name);
    if (!text) {
        return std::nullopt;
    }
    // The first field says where the text came from, for example
    // "packs/a.zip:scenes/town.scene.json".
    return SourceText{b->path().string() + ":scenes/" + std::string(name) + ".scene.json", std::move(*text)};
}

std::optional<SourceText> BundleSceneSource::sceneTemplate(std::string_view name) {
    auto b = bundle_.lock();
    if (!b || !isPlainName(name)) {
        return std::nullopt;
    }
    auto text = b->templateText(name);
    if (!text) {
        return std::nullopt;
    }
    return SourceText{b->path().string() + ":templates/" + std::string(name) + ".template.json",
                      std::move(*text)};
}

} // namespace engine

#pragma once
// The scene manager's source for an opened bundle: scenes and templates by their plain names.

#include "engine/scene_manager.hpp"

#include <memory>

namespace engine {

class AssetBundle;

class BundleSceneSource : public SceneSource {
public:
    explicit BundleSceneSource(std::weak_ptr<AssetBundle> bundle) : bundle_(std::move(bundle)) {}
    std::string describe() const override;
    std::optional<SourceText> scene(std::string_view name) override;
    std::optional<SourceText> sceneTemplate(std::string_view name) override;

private:
    std::weak_ptr<AssetBundle> bundle_;
};

} // namespace engine

#pragma once
// Scenes by name. A load is asynchronous: the request is checked at once (an unknown or empty name
// is logged and the current scene stays), and the switch happens at the start of the next frame.
// Names resolve in the sources in order: opened asset bundles first, the built-in folder last.

#include "engine/scene_file.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SourceText {
    std::string origin; // where it came from, for messages
    std::string text;
};

class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual std::string describe() const = 0;
    virtual std::optional<SourceText> scene(std::string_view name) = 0;
    virtual std::optional<SourceText> sceneTemplate(std::string_view name) = 0;
};

// A folder with scenes/<name>.scene.json and templates/<name>.template.json.
class FolderSceneSource : public SceneSource {
public:
    explicit FolderSceneSource(std::filesystem::path root) : root_(std::move(root)) {}
    std::string describe() const override { return root_.string(); }
    std::optional<SourceText> scene(std::string_view name) override;
    std::optional<SourceText> sceneTemplate(std::string_view name) override;

private:
    std::optional<SourceText> read(const std::filesystem::path& path) const;
    std::filesystem::path root_;
};

// Scene and template names are plain: letters, digits, '_', '-', '.', not starting with '.'.
bool isPlainName(std::string_view name);

struct SceneLoad {
    std::string name;
    bool isDone = false;
    bool failed = false;
    float progress = 0; // 0 until the switch, 1 once the scene exists
};

class SceneManager {
public:
    SceneManager(World& world, const TypeRegistry& registry);

    // Sources added later are asked first.
    void addSource(std::shared_ptr<SceneSource> source);
    void removeSource(const SceneSource* source);

    bool hasScene(std::string_view name);
    std::shared_ptr<SceneLoad> loadScene(const std::string& name);
    // Frame step: completes the pending load (old scene destroyed, new scene created).
    void applyPending();
    bool isLoading() const { return pending_ != nullptr; }
    const std::string& activeSceneName() const { return active_; }

    // Templates and copies at run time.
    SceneObject* instantiate(const TemplateRef& ref, SceneObject* parent = nullptr);
    SceneObject* instantiate(const std::string& templateName, SceneObject* parent = nullptr);
    SceneObject* clone(SceneObject& original, SceneObject* parent = nullptr);
    SceneLoader& loader() { return loader_; }

private:
    std::optional<SourceText> findScene(std::string_view name);
    std::optional<SourceText> findTemplate(std::string_view name);

    World& world_;
    SceneLoader loader_;
    std::vector<std::shared_ptr<SceneSource>> sources_;
    std::shared_ptr<SceneLoad> pending_;
    Json pendingDocument_;
    TemplateDocuments pendingTemplates_; // read ahead with the pictures they name
    std::string pendingOrigin_;
    std::string active_;
};

} // namespace engine

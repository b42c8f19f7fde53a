#pragma once
// Scene files: JSON documents describing trees of objects with their components and field values.
// The format is described in docs/scene-format.md. A document with a mistake is refused whole:
// nothing of it is created, and the message names the file, the object and the field.

#include "engine/reflection.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct LoadResult {
    bool ok = false;
    std::string error;
    std::vector<SceneObject*> roots;
};

// Scene and template documents come from downloaded bundles too, so their nesting is capped
// before anything walks them (a deeper file is refused with a message, never a stack overflow).
constexpr int kMaxDocumentDepth = 256; // JSON levels
constexpr int kMaxObjectDepth = 96;    // objects inside objects (templates included)

// Parses a scene or template document; on refusal error says why ("is not valid JSON", "nests
// deeper than 256 levels").
std::optional<Json> parseSceneDocument(std::string_view text, std::string& error);

// Finds the text of a template document by name (the scene manager asks its sources).
using TemplateLookup =
    std::function<std::optional<std::pair<std::string, std::string>>(const std::string& name)>;

// Template documents already parsed, by name: where each came from and the document.
using TemplateDocuments = std::map<std::string, std::pair<std::string, Json>, std::less<>>;

class SceneLoader {
public:
    SceneLoader(World& world, const TypeRegistry& registry, TemplateLookup templates);

    // A scene document ({"objects": [...]}): its objects become children of parent (or scene roots).
    LoadResult loadScene(const Json& document, const std::string& origin, SceneObject* parent = nullptr);
    // A template document ({"template": name, "object": {...}}): one new object, a deep copy.
    LoadResult loadTemplate(const Json& document, const std::string& origin, SceneObject* parent = nullptr);
    // Instantiates a template by name through the lookup.
    LoadResult instantiate(const std::string& templateName, SceneObject* parent = nullptr);
    // A deep copy of a live object: references inside the copy point into the copy, others stay.
    LoadResult clone(SceneObject& original, SceneObject* parent);

    // Writes an object tree in the scene format (registered components only).
    Json serialize(SceneObject& root);

    // Templates the next load takes as they are instead of reading and parsing them again (each
    // an object document with an "object"; anything else is left to the lookup).
    void provideTemplates(TemplateDocuments documents) { provided_ = std::move(documents); }

private:
    struct Build;
    LoadResult run(const std::string& origin, SceneObject* parent, const std::function<void(Build&)>& body);

    World& world_;
    const TypeRegistry& registry_;
    TemplateLookup templates_;
    TemplateDocuments provided_;
};

} // namespace engine

/*
 * Looks up scene and template texts through a list of sources and swaps one scene for another. A
 * load has two halves: loadScene finds and parses the file, starts its pictures decoding and
 * stores everything as pending, and applyPending later builds the new scene and destroys the old
 * roots. The caller follows both halves through the shared SceneLoad, which ends with isDone set,
 * and failed as well if it was refused or replaced. Templates parsed during the picture search
 * travel with the pending scene and are handed to the loader, which otherwise asks the same
 * sources for their text.
 */
#include "engine/scene_manager.hpp"

#include "engine/log.hpp"
#include "engine/render/assets.hpp"
#include "engine/scene_read_ahead.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <functional>
#include <set>
#include <sstream>

namespace engine {

// Names become file names, so a name must stay a single path component: "level.1" passes, while
// "a/b", "..", an empty name and one of 129 characters are refused.
bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        // std::isalnum is undefined for negative values, which a plain char may hold for bytes
        // above 127, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

namespace {

// The pictures a scene file names (any text that reads as a PNG path), and those of the templates
// it builds, for decoding ahead. The templates parsed on the way are kept for the build.
void collectPictures(const Json& j, std::vector<std::string>& out, std::set<std::string, std::less<>>& seen,
                     TemplateDocuments& templates,
                     const std::function<std::optional<SourceText>(std::string_view)>& findTemplate) {
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        // The linear search drops duplicates while keeping the order in which the scene names its
        // pictures.
        if (text.ends_with(".png") && std::find(out.begin(), out.end(), text) == out.end()) {
            out.push_back(text);
        }
        return;
    }
    if (j.is_object()) {
        const auto instance = j.find("instance");
        if (instance != j.end() && instance->is_string()) {
            const auto& name = instance->get_ref<const std::string&>();
            // Marked before the lookup, so a template that instantiates itself, directly or
            // through another, ends the recursion here.
            if (seen.insert(name).second) {
                std::string why;
                // Refused ones (too deep, not JSON) are left to the build, which says why.
                if (auto text = findTemplate(name);
                    auto document = text ? detail::parseOrTakeAhead(text->text, why) : std::nullopt) {
                    // Must come before the next line, which moves the document away.
                    collectPictures(*document, out, seen, templates, findTemplate);
                    templates.emplace(name, std::pair(text->origin, std::move(*document)));
                }
            }
        }
    }
    if (j.is_structured()) {
        for (const auto& item : j) {
            collectPictures(item, out, seen, templates, findTemplate);
        }
    }
}

} // namespace

// Binary mode keeps the bytes as they are on disk. An empty file yields an empty text, not
// nullopt, which is left for a file that cannot be opened.
std::optional<SourceText> FolderSceneSource::read(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return SourceText{path.string(), text.str()};
}

std::optional<SourceText> FolderSceneSource::scene(std::string_view name) {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    return read(root_ / "scenes" / (std::string(name) + ".scene.json"));
}

std::optional<SourceText> FolderSceneSource::sceneTemplate(std::string_view name) {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    return read(root_ / "templates" / (std::string(name) + ".template.json"));
}

// The lookup captures this and walks the sources at the time of each call, so sources added or
// removed later count for templates too.
SceneManager::SceneManager(World& world, const TypeRegistry& registry)
    : world_(world), loader_(world, registry, [this](const std::string& name) {
          auto t = findTemplate(name);
          return t ? std::optional(std::pair(t->origin, t->text)) : std::nullopt;
      }) {}

// The newest source goes to the front and is asked first, so it can replace a scene or template of
// the same name from an older one.
void SceneManager::addSource(std::shared_ptr<SceneSource> source) {
    sources_.insert(sources_.begin(), std::move(source));
}

void SceneManager::removeSource(const SceneSource* source) {
    sources_.erase(
        std::remove_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; }),
        sources_.end());
}

std::optional<SourceText> SceneManager::findScene(std::string_view name) {
    for (auto& s : sources_) {
        if (auto t = s->scene(name)) {
            return t;
        }
    }
    return std::nullopt;
}

std::optional<SourceText> SceneManager::findTemplate(std::string_view name) {
    for (auto& s : sources_) {
        if (auto t = s->sceneTemplate(name)) {
            return t;
        }
    }
    return std::nullopt;
}

bool SceneManager::hasScene(std::string_view name) {
    return isPlainName(name) && findScene(name).has_value();
}

// On refusal the returned load is already done and failed, and an earlier request that still waits
// is left untouched.
std::shared_ptr<SceneLoad> SceneManager::loadScene(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    auto refuse = [&](const std::string& why) {
        Log::error(why);
        load->isDone = true;
        load->failed = true;
        return load;
    };
    if (name.empty()) {
        return refuse("Cannot load a scene without a name");
    }
    auto text = isPlainName(name) ? findScene(name) : std::nullopt;
    if (!text) {
        return refuse("Cannot load scene \"" + name + "\": no scene has that name");
    }
    std::string problem;
    auto document = detail::parseOrTakeAhead(text->text, problem);
    if (!document) {
        return refuse("Cannot load scene \"" + name + "\": \"" + text->origin + "\" " + problem);
    }
    // Reached only once the new file has parsed, so a misspelt name cannot cancel a good request.
    if (pending_) {
        pending_->isDone = true; // replaced by the newer request
        pending_->failed = true;
    }
    std::vector<std::string> pictures;
    std::set<std::string, std::less<>> seen;
    pendingTemplates_.clear();
    if (Assets::decodesAhead()) {
        collectPictures(*document, pictures, seen, pendingTemplates_, [this](std::string_view t) {
            return isPlainName(t) ? findTemplate(t) : std::nullopt;
        });
    }
    Assets::prefetch(pictures);
    pending_ = load;
    // Moved only now, since collectPictures above still reads the document.
    pendingDocument_ = std::move(*document);
    pendingOrigin_ = text->origin;
    return load;
}

void SceneManager::applyPending() {
    if (!pending_) {
        return;
    }
    // The pending slot is emptied before anything is built or destroyed, so a loadScene call made
    // by an object during the swap is kept for the next applyPending.
    auto load = std::move(pending_);
    pending_.reset();
    const Json document = std::move(pendingDocument_);
    pendingDocument_ = Json();

    // The new scene is built first, so that a refused file leaves the current scene as it was.
    world_.beginBatch();
    std::vector<Handle<SceneObject>> previous; // an onDestroy may take another root with it
    // Listed before the build, so the new scene's roots are not among those destroyed below.
    for (SceneObject* root : world_.sceneRoots()) {
        previous.emplace_back(root);
    }
    loader_.provideTemplates(std::move(pendingTemplates_)); // parsed once, when asked for
    pendingTemplates_.clear();
    LoadResult result = loader_.loadScene(document, pendingOrigin_);
    detail::dropSceneAhead(); // what the first scene did not take
    if (!result.ok) {
        // The batch opened above has to be closed on this path as well.
        world_.endBatch();
        Log::error("Cannot load scene \"" + load->name + "\": " + result.error);
        load->isDone = true;
        load->failed = true;
        return;
    }
    for (auto& old : previous) {
        if (old) {
            world_.destroyImmediate(*old);
        }
    }
    world_.endBatch();       // the new scene wakes up
    Assets::releaseUnused(); // the old scene's pictures, unless the new one holds them too
#ifdef __GLIBC__
    // The first load replaces nothing, so there is no freed memory to hand back to the system.
    if (!previous.empty()) {
        malloc_trim(0); // and the pages the old scene's objects leave free in the heap
    }
#endif
    active_ = load->name;
    load->progress = 1;
    load->isDone = true;
    Log::info("Scene loaded: " + load->name);
}

SceneObject* SceneManager::instantiate(const TemplateRef& ref, SceneObject* parent) {
    return instantiate(ref.name, parent);
}

// Returns the first root the template made, or null after logging the reason. A result without
// roots counts as a failure, since there would be nothing to return.
SceneObject* SceneManager::instantiate(const std::string& templateName, SceneObject* parent) {
    if (!isPlainName(templateName)) {
        Log::error("Cannot instantiate a template named \"" + templateName + "\"");
        return nullptr;
    }
    LoadResult r = loader_.instantiate(templateName, parent);
    if (!r.ok || r.roots.empty()) {
        Log::error("Cannot instantiate template \"" + templateName + "\": " + r.error);
        return nullptr;
    }
    return r.roots.front();
}

// Follows the same rule as instantiate: the first root of the copy, or null with the reason
// logged.
SceneObject* SceneManager::clone(SceneObject& original, SceneObject* parent) {
    LoadResult r = loader_.clone(original, parent);
    if (!r.ok || r.roots.empty()) {
        Log::error("Cannot copy " + original.path() + ": " + r.error);
        return nullptr;
    }
    return r.roots.front();
}

} // namespace engine

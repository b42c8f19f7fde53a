#include "engine/scene_read_ahead.hpp"

#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// By text: a document is used only for the very text it was parsed from.
using Parsed = std::map<std::string, Json, std::less<>>;

struct Ahead {
    std::mutex mutex;
    std::future<Parsed> scene;     // the scene's own document, ready first
    std::future<Parsed> templates; // then every template it names
    Parsed parsed;
    std::atomic<bool> any{false}; // checked without the lock on every parse
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

void namedTemplates(const Json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        const auto instance = j.find("instance");
        if (instance != j.end() && instance->is_string()) {
            out.push_back(instance->get<std::string>());
        }
    }
    if (j.is_structured()) {
        for (const auto& item : j) {
            namedTemplates(item, out);
        }
    }
}

// Parses one document into out and queues the templates it names.
void parseText(const std::optional<SourceText>& text, std::set<std::string, std::less<>>& seen,
               std::vector<std::string>& queue, Parsed& out) {
    std::string why;
    auto document = text ? parseSceneDocument(text->text, why) : std::nullopt;
    if (!document) {
        return; // the load reads it again and says why
    }
    std::vector<std::string> names;
    namedTemplates(*document, names);
    for (auto& name : names) {
        if (seen.insert(name).second) {
            queue.push_back(std::move(name));
        }
    }
    out.emplace(text->text, std::move(*document));
}

// Read through the same folder source the scene manager reads the built-in content through, so
// the texts are the very bytes it will be given.
Parsed readAndParse(const std::filesystem::path& contentFolder, const std::string& scene,
                    std::promise<Parsed> sceneReady) {
    FolderSceneSource folder(contentFolder);
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> queue;
    Parsed own;
    parseText(folder.scene(scene), seen, queue, own);
    sceneReady.set_value(std::move(own)); // the load asks for the scene before the templates
    Parsed out;
    while (!queue.empty()) {
        const std::string name = std::move(queue.back());
        queue.pop_back();
        parseText(folder.sceneTemplate(name), seen, queue, out);
    }
    return out;
}

// Moves what the worker has finished into parsed; a worker that failed leaves nothing.
void gather(std::future<Parsed>& work, Parsed& parsed) {
    if (!work.valid()) {
        return;
    }
    try {
        parsed.merge(work.get());
    } catch (const std::exception&) {
        // out of memory or threads on the way: the load parses as usual
    }
}

} // namespace

void readSceneAhead(const std::filesystem::path& contentFolder, const std::string& scene) {
    Ahead& a = ahead();
    const std::lock_guard lock(a.mutex);
    try {
        std::promise<Parsed> sceneReady;
        a.scene = sceneReady.get_future();
        a.templates =
            std::async(std::launch::async, readAndParse, contentFolder, scene, std::move(sceneReady));
        a.any = true;
    } catch (const std::system_error&) {
        a.scene = {};
        // no thread to be had: the load parses as usual
    }
}

namespace detail {

std::optional<Json> takeSceneAhead(std::string_view text) {
    Ahead& a = ahead();
    if (!a.any) {
        return std::nullopt;
    }
    const std::lock_guard lock(a.mutex);
    gather(a.scene, a.parsed);
    auto it = a.parsed.find(text);
    if (it == a.parsed.end()) {
        gather(a.templates, a.parsed);
        it = a.parsed.find(text);
    }
    if (it == a.parsed.end()) {
        return std::nullopt;
    }
    Json document = std::move(it->second);
    a.parsed.erase(it);
    a.any = !a.parsed.empty() || a.scene.valid() || a.templates.valid();
    return document;
}

std::optional<Json> parseOrTakeAhead(std::string_view text, std::string& error) {
    if (auto document = takeSceneAhead(text)) {
        return document;
    }
    return parseSceneDocument(text, error);
}

void dropSceneAhead() {
    Ahead& a = ahead();
    if (!a.any) {
        return;
    }
    const std::lock_guard lock(a.mutex);
    gather(a.scene, a.parsed);
    gather(a.templates, a.parsed);
    a.parsed.clear();
    a.any = false;
}

} // namespace detail
} // namespace engine

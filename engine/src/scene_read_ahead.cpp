#include "engine/scene_read_ahead.hpp"

#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// By text: a document is used only for the very text it was parsed from.
using Parsed = std::map<std::string, Json, std::less<>>;

struct Ahead {
    std::mutex mutex;
    std::future<Parsed> work;
    Parsed parsed;
    std::atomic<bool> any{false}; // checked without the lock on every parse
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

Parsed readAndParse(const std::filesystem::path& contentFolder, const std::string& scene) {
    Parsed out;
    std::set<std::string, std::less<>> seen;
    std::vector<std::filesystem::path> files{contentFolder / "scenes" / (scene + ".scene.json")};
    while (!files.empty()) {
        const auto file = std::move(files.back());
        files.pop_back();
        const auto text = readText(file);
        std::string why;
        auto document = text ? parseSceneDocument(*text, why) : std::nullopt;
        if (!document) {
            continue; // the load reads it again and says why
        }
        std::vector<std::string> names;
        namedTemplates(*document, names);
        for (const auto& name : names) {
            if (isPlainName(name) && seen.insert(name).second) {
                files.push_back(contentFolder / "templates" / (name + ".template.json"));
            }
        }
        out.emplace(*text, std::move(*document));
    }
    return out;
}

} // namespace

void readSceneAhead(const std::filesystem::path& contentFolder, const std::string& scene) {
    if (!isPlainName(scene)) {
        return;
    }
    Ahead& a = ahead();
    const std::lock_guard lock(a.mutex);
    try {
        a.work = std::async(std::launch::async, readAndParse, contentFolder, scene);
        a.any = true;
    } catch (const std::system_error&) {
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
    if (a.work.valid()) {
        a.parsed = a.work.get();
    }
    const auto it = a.parsed.find(text);
    if (it == a.parsed.end()) {
        return std::nullopt;
    }
    Json document = std::move(it->second);
    a.parsed.erase(it);
    a.any = !a.parsed.empty();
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
    if (a.work.valid()) {
        a.work.get();
    }
    a.parsed.clear();
    a.any = false;
}

} // namespace detail
} // namespace engine

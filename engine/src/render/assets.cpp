#include "engine/render/assets.hpp"

#include "builtin_textures.hpp"
#include "engine/application.hpp"
#include "engine/log.hpp"

#include <map>
#include <set>

namespace engine {

namespace {

struct Cache {
    std::map<std::string, TexturePtr, std::less<>> textures;
    std::set<std::string, std::less<>> reported;
    std::filesystem::path folder;
    bool folderSet = false;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Relative, without "..": a scene file cannot point outside the content.
bool insideContent(const std::filesystem::path& p) {
    if (p.empty() || p.is_absolute() || p.has_root_name()) {
        return false;
    }
    for (const auto& part : p) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

void reportOnce(std::string_view path, const std::string& why) {
    auto& c = cache();
    if (c.reported.insert(std::string(path)).second) {
        Log::error("Cannot load the texture \"" + std::string(path) + "\": " + why);
    }
}

} // namespace

TexturePtr Assets::texture(const AssetRef& ref) {
    return ref.empty() ? nullptr : texture(ref.path);
}

TexturePtr Assets::builtin(std::string_view name) {
    return texture("builtin/" + std::string(name));
}

TexturePtr Assets::texture(std::string_view path) {
    auto& c = cache();
    if (auto it = c.textures.find(path); it != c.textures.end()) {
        return it->second;
    }
    TexturePtr t;
    if (path.starts_with("builtin/")) {
        t = builtin::make(path.substr(8));
        if (!t) {
            reportOnce(path, "no such built-in picture");
            return nullptr;
        }
    } else {
        const std::filesystem::path relative(path);
        if (!insideContent(relative)) {
            reportOnce(path, "the path leaves the content folder");
            return nullptr;
        }
        std::string error;
        t = Texture::loadFile(contentFolder() / relative, &error);
        if (!t) {
            reportOnce(path, error);
            return nullptr;
        }
    }
    c.textures.emplace(std::string(path), t);
    return t;
}

void Assets::setContentFolder(std::filesystem::path folder) {
    auto& c = cache();
    c.folder = std::move(folder);
    c.folderSet = true;
}

std::filesystem::path Assets::contentFolder() {
    const auto& c = cache();
    if (c.folderSet) {
        return c.folder;
    }
    if (auto* app = Application::current()) {
        return app->config().contentFolder;
    }
    return {};
}

void Assets::clearCache() {
    auto& c = cache();
    c.textures.clear();
    c.reported.clear();
}

} // namespace engine

#include "engine/render/assets.hpp"

#include "builtin_textures.hpp"
#include "engine/application.hpp"
#include "engine/assets/asset_bundle.hpp"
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

// "bundles/<bundle name>/<picture>": a picture of an open bundle. Travels' pictures share names,
// so the bundle is named rather than searched for.
TexturePtr bundlePicture(std::string_view path, std::string& why) {
    const std::string_view rest = path.substr(std::string_view("bundles/").size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        why = "no picture named after the bundle";
        return nullptr;
    }
    const std::string_view bundleName = rest.substr(0, slash);
    for (const auto& bundle : AssetBundle::allLoadedAssetBundles()) {
        if (bundle && bundle->name() == bundleName) {
            const auto picture = bundle->picture(rest.substr(slash + 1));
            if (!picture) {
                why = "the bundle has no such picture";
                return nullptr;
            }
            auto t = std::make_shared<Texture>(1, 1);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture->bytes.data());
            if (!t->loadImage({bytes, picture->bytes.size()}, &why)) {
                return nullptr;
            }
            return t;
        }
    }
    why = "the bundle is not open";
    return nullptr;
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
    } else if (path.starts_with("bundles/")) {
        std::string why;
        t = bundlePicture(path, why);
        if (!t) {
            reportOnce(path, why);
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

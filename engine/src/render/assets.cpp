#include "engine/render/assets.hpp"

#include "builtin_textures.hpp"
#include "engine/application.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>

namespace engine {

namespace {

struct Decoded {
    TexturePtr texture;
    std::string error;
};

// Pictures asked for ahead, decoded by a few worker threads; each is taken once by texture().
struct Prefetch {
    std::vector<std::filesystem::path> files;
    std::vector<std::promise<Decoded>> results;
    std::atomic<std::size_t> next{0};
};

struct Cache {
    std::map<std::string, TexturePtr, std::less<>> textures;
    std::set<std::string, std::less<>> reported;
    std::filesystem::path folder;
    bool folderSet = false;
    std::map<std::string, std::shared_future<Decoded>, std::less<>> pending;
    std::vector<std::string> wanted; // by the scene being opened: kept over its change
    // Declared last so that it goes first: its destructor waits for the workers.
    std::vector<std::future<void>> workers;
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
            // The encoded bytes are far smaller than the pixels, which go once drawn.
            t->setSource(
                [picture](std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error) {
                    const auto* encoded = reinterpret_cast<const std::uint8_t*>(picture->bytes.data());
                    return Texture::decodePNG({encoded, picture->bytes.size()}, rgba, width, height, error);
                });
            return t;
        }
    }
    why = "the bundle is not open";
    return nullptr;
}

void decodeAll(const std::shared_ptr<Prefetch>& job) {
    for (std::size_t i = job->next++; i < job->files.size(); i = job->next++) {
        Decoded d;
        try {
            d.texture = Texture::loadFile(job->files[i], &d.error);
        } catch (const std::exception& e) { // out of memory: the picture is refused, nobody waits
            d.texture = nullptr;
            d.error = e.what();
        }
        job->results[i].set_value(std::move(d));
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
        if (auto ahead = c.pending.find(path); ahead != c.pending.end()) {
            Decoded d = ahead->second.get();
            c.pending.erase(ahead);
            t = std::move(d.texture);
            error = std::move(d.error);
        } else {
            t = Texture::loadFile(contentFolder() / relative, &error);
        }
        if (!t) {
            reportOnce(path, error);
            return nullptr;
        }
    }
    c.textures.emplace(std::string(path), t);
    return t;
}

void Assets::prefetch(const std::vector<std::string>& paths) {
    auto& c = cache();
    // What an earlier scene asked for and never drew is let go (its workers finish on their own).
    std::erase_if(c.pending, [&](const auto& entry) {
        return std::find(paths.begin(), paths.end(), entry.first) == paths.end();
    });
    std::erase_if(c.workers, [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    c.wanted = paths;
    if (!decodesAhead()) {
        return;
    }
    auto job = std::make_shared<Prefetch>();
    std::vector<std::pair<std::uintmax_t, std::string>> bySize;
    for (const auto& path : paths) {
        const std::filesystem::path relative(path);
        if (path.starts_with("builtin/") || path.starts_with("bundles/") || !insideContent(relative) ||
            c.textures.contains(path) || c.pending.contains(path)) {
            continue;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(contentFolder() / relative, ec);
        if (!ec) {
            bySize.emplace_back(size, path);
        }
    }
    if (bySize.empty()) {
        return;
    }
    // The largest first: it takes longest, and the others fit around it on the other workers.
    std::sort(bySize.begin(), bySize.end(), std::greater<>());
    job->results.resize(bySize.size());
    for (std::size_t i = 0; i < bySize.size(); ++i) {
        job->files.push_back(contentFolder() / bySize[i].second);
        c.pending.emplace(bySize[i].second, job->results[i].get_future().share());
    }
    const unsigned workers =
        std::min<unsigned>({Platform::usableCores(), 4u, static_cast<unsigned>(bySize.size())});
    unsigned started = 0;
    try {
        for (; started < workers; ++started) {
            c.workers.push_back(std::async(std::launch::async, [job] { decodeAll(job); }));
        }
    } catch (const std::system_error&) {
        if (started == 0) { // no thread to be had: each picture is read when first drawn
            for (const auto& [size, path] : bySize) {
                c.pending.erase(path);
            }
        }
    }
}

bool Assets::decodesAhead() {
    const auto* app = Application::current();
    return !app || !app->headless(); // headless frames are drawn only when a picture is asked for
}

void Assets::releaseUnused() {
    auto& c = cache();
    std::erase_if(c.textures, [&](const auto& entry) {
        return entry.second.use_count() == 1 && !entry.first.starts_with("builtin/") &&
               std::find(c.wanted.begin(), c.wanted.end(), entry.first) == c.wanted.end();
    });
    c.wanted.clear();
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
    c.workers.clear(); // waits for them
    c.pending.clear();
    c.wanted.clear();
    c.textures.clear();
    c.reported.clear();
}

} // namespace engine

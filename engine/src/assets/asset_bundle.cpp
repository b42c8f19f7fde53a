#include "engine/assets/asset_bundle.hpp"

#include "engine/application.hpp"
#include "engine/assets/bundle_scene_source.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/scene_manager.hpp"
#include "zip_names.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <zip.h>

namespace engine {

namespace {

const std::string kScenesFolder = "scenes/";
const std::string kSceneSuffix = ".scene.json";
const std::string kTemplatesFolder = "templates/";
const std::string kTemplateSuffix = ".template.json";
const std::string kPicturesFolder = "pictures/";

std::vector<std::weak_ptr<AssetBundle>>& openBundles() {
    static std::vector<std::weak_ptr<AssetBundle>> list;
    return list;
}

} // namespace

struct AssetBundle::Archive {
    std::string bytes; // the whole file; libzip reads from it in memory
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t, std::less<>> entries; // name -> index
    std::map<std::string, zip_uint64_t, std::less<>> sizes;

    ~Archive() {
        if (zip) {
            zip_discard(zip);
        }
    }

    // The entry's bytes, read whole; nullopt when it cannot be read or its size or CRC is wrong.
    std::optional<std::string> read(std::string_view name, std::string* error) const {
        auto it = entries.find(name);
        if (it == entries.end()) {
            return std::nullopt;
        }
        const zip_uint64_t size = sizes.find(name)->second;
        zip_file_t* file = zip_fopen_index(zip, it->second, 0);
        if (!file) {
            if (error) {
                *error = zip_strerror(zip);
            }
            return std::nullopt;
        }
        std::string out(static_cast<std::size_t>(size), '\0');
        zip_uint64_t got = 0;
        bool ok = true;
        while (got < size) {
            const zip_int64_t n = zip_fread(file, out.data() + got, size - got);
            if (n <= 0) {
                ok = false;
                break;
            }
            got += static_cast<zip_uint64_t>(n);
        }
        char extra = 0;
        // Reading past the end makes libzip check the CRC, and shows a body longer than declared.
        if (ok && got == size && zip_fread(file, &extra, 1) != 0) {
            ok = false;
        }
        if (got != size) {
            ok = false;
        }
        if (!ok && error) {
            *error = zip_file_strerror(file);
        }
        zip_fclose(file);
        return ok ? std::optional(std::move(out)) : std::nullopt;
    }
};

namespace {

bool refuse(const std::filesystem::path& path, const std::string& why) {
    Log::error("Asset bundle refused: " + path.string() + ": " + why);
    return false;
}

bool checkIndex(const AssetBundle::Archive& archive, const std::filesystem::path& path, std::string& name) {
    std::string why;
    auto text = archive.read(kBundleIndexEntry, &why);
    if (!text) {
        return refuse(path, why.empty() ? "it has no " + std::string(kBundleIndexEntry) : why);
    }
    const auto index = nlohmann::json::parse(*text, nullptr, false);
    if (index.is_discarded() || !index.is_object() || index.value("format", "") != kBundleFormatName) {
        return refuse(path, "it is not an asset bundle");
    }
    if (index.value("version", 0) != kBundleFormatVersion) {
        return refuse(path, "its format version is not " + std::to_string(kBundleFormatVersion));
    }
    name = index.value("name", path.filename().string());
    return true;
}

bool listEntries(AssetBundle::Archive& archive, const std::filesystem::path& path,
                 const BundleLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        return refuse(path, "it has more than " + std::to_string(limits.maxEntries) + " entries");
    }
    if (auto raw = detail::rawZipEntryNames(archive.bytes)) {
        for (const auto& n : *raw) {
            if (auto problem = entryNameProblem(n, limits); !problem.empty()) {
                return refuse(path, problem);
            }
        }
    }
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
            return refuse(path, "an entry cannot be read");
        }
        std::string entry = st.name;
        const bool folder = !entry.empty() && entry.back() == '/';
        if (auto problem = entryNameProblem(folder ? entry.substr(0, entry.size() - 1) : entry, limits);
            !problem.empty()) {
            return refuse(path, problem);
        }
        if (folder) {
            continue;
        }
        if (st.size > limits.maxEntryBytes) {
            return refuse(path, "the entry \"" + entry + "\" is larger than " +
                                    std::to_string(limits.maxEntryBytes) + " bytes");
        }
        total += st.size;
        if (total > limits.maxTotalBytes) {
            return refuse(path,
                          "its entries hold more than " + std::to_string(limits.maxTotalBytes) + " bytes");
        }
        if (!archive.entries.emplace(entry, static_cast<zip_uint64_t>(i)).second) {
            return refuse(path, "the entry \"" + entry + "\" appears twice");
        }
        archive.sizes.emplace(entry, st.size);
    }
    return true;
}

} // namespace

std::shared_ptr<AssetBundle> AssetBundle::loadFromFile(const std::filesystem::path& path,
                                                       SceneManager* scenes, BundleLimits limits) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        refuse(path, "the file cannot be read");
        return nullptr;
    }
    if (fileSize > limits.maxFileBytes) {
        refuse(path, "the file is larger than " + std::to_string(limits.maxFileBytes) + " bytes");
        return nullptr;
    }
    auto archive = std::make_unique<Archive>();
    std::string why;
    auto bytes = readWholeFile(path, &why);
    if (!bytes) {
        refuse(path, why);
        return nullptr;
    }
    archive->bytes = std::move(*bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source) {
        archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive->zip) {
            zip_source_free(source);
        }
    }
    if (!archive->zip) {
        refuse(path, std::string("it is not a readable archive (") + zip_error_strerror(&error) + ")");
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);

    std::string name;
    if (!listEntries(*archive, path, limits) || !checkIndex(*archive, path, name)) {
        return nullptr;
    }

    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->path_ = path;
    bundle->name_ = std::move(name);
    bundle->archive_ = std::move(archive);
    Application* app = Application::current();
    if (!scenes && app) {
        scenes = &app->scenes();
    }
    if (scenes) {
        bundle->source_ = std::make_shared<BundleSceneSource>(bundle);
        bundle->scenes_ = scenes;
        bundle->sceneOwner_ = app;
        scenes->addSource(bundle->source_);
    }
    auto& open = openBundles();
    open.erase(std::remove_if(open.begin(), open.end(), [](const auto& w) { return w.expired(); }),
               open.end());
    open.push_back(bundle);
    Log::info("Asset bundle opened: " + path.string());
    return bundle;
}

AssetBundle::~AssetBundle() {
    unload(true);
}

std::vector<std::string> AssetBundle::entryNames() const {
    std::vector<std::string> out;
    if (archive_) {
        for (const auto& [n, i] : archive_->entries) {
            out.push_back(n);
        }
    }
    return out;
}

std::vector<std::string> AssetBundle::sceneNames() const {
    std::vector<std::string> out;
    for (const auto& n : entryNames()) {
        if (n.starts_with(kScenesFolder) && n.ends_with(kSceneSuffix) &&
            n.find('/', kScenesFolder.size()) == std::string::npos) {
            out.push_back(
                n.substr(kScenesFolder.size(), n.size() - kScenesFolder.size() - kSceneSuffix.size()));
        }
    }
    return out;
}

bool AssetBundle::hasEntry(std::string_view entryName) const {
    return archive_ && archive_->entries.contains(entryName);
}

std::optional<std::string> AssetBundle::readEntry(std::string_view entryName) const {
    if (!archive_) {
        return std::nullopt;
    }
    std::string why;
    auto bytes = archive_->read(entryName, &why);
    if (!bytes && hasEntry(entryName)) {
        Log::error("Asset bundle " + path_.string() + ": cannot read \"" + std::string(entryName) +
                   "\": " + why);
    }
    return bytes;
}

std::optional<std::string> AssetBundle::sceneText(std::string_view sceneName) const {
    return readEntry(kScenesFolder + std::string(sceneName) + kSceneSuffix);
}

std::optional<std::string> AssetBundle::templateText(std::string_view templateName) const {
    return readEntry(kTemplatesFolder + std::string(templateName) + kTemplateSuffix);
}

std::shared_ptr<const Picture> AssetBundle::picture(std::string_view pictureName) {
    if (auto it = pictures_.find(pictureName); it != pictures_.end()) {
        return it->second;
    }
    if (!entryNameProblem(pictureName).empty()) {
        return nullptr;
    }
    auto bytes = readEntry(kPicturesFolder + std::string(pictureName));
    if (!bytes) {
        return nullptr;
    }
    auto p = std::make_shared<const Picture>(Picture{std::string(pictureName), std::move(*bytes)});
    pictures_.emplace(std::string(pictureName), p);
    return p;
}

void AssetBundle::unload(bool unloadAllLoadedObjects) {
    if (source_ && scenes_ && Application::current() == sceneOwner_) {
        scenes_->removeSource(source_.get());
    }
    source_.reset();
    scenes_ = nullptr;
    const bool wasLoaded = archive_ != nullptr;
    archive_.reset();
    if (unloadAllLoadedObjects) {
        pictures_.clear();
    }
    if (wasLoaded) {
        Log::info("Asset bundle unloaded: " + path_.string());
    }
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::allLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (const auto& w : openBundles()) {
        if (auto b = w.lock(); b && b->isLoaded()) {
            out.push_back(b);
        }
    }
    return out;
}

} // namespace engine

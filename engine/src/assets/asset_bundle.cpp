/*
 * Opens a zip file as a bundle of scenes, templates and pictures, and serves its entries by name
 * until it is unloaded. Loading goes from cheap checks to costly ones: file size, the stored
 * directory, libzip's own opening, a match between the two views of the directory, a full read of
 * the entries, and last the index. A failed check logs its reason through refuse and no bundle
 * results. An accepted bundle joins a list of weak references and, if there is a scene manager,
 * registers a scene source with it, which unload takes out again.
 */
#include "engine/assets/asset_bundle.hpp"

#include "engine/application.hpp"
#include "engine/assets/bundle_scene_source.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/scene_manager.hpp"
#include "zip_directory.hpp"
#include "zip_library.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const std::string kScenesFolder = "scenes/";
const std::string kSceneSuffix = ".scene.json";
const std::string kTemplatesFolder = "templates/";
const std::string kTemplateSuffix = ".template.json";
const std::string kPicturesFolder = "pictures/";

// Holds weak references, so being listed does not keep a bundle alive. Expired ones stay until the
// next successful load prunes them, so a reader has to lock and test each.
std::vector<std::weak_ptr<AssetBundle>>& openBundles() {
    static std::vector<std::weak_ptr<AssetBundle>> list;
    return list;
}

// Names are shown with unprintable bytes escaped: they come from outside.
std::string shown(std::string_view name) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x1b comes out as \x1b: the high four bits give 1 and the low four give 11, which
        // is b. Bytes from 0x80 up pass through, so UTF-8 names stay readable.
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

struct AssetBundle::Archive {
    std::unique_ptr<char[]> data; // the whole file, read once; libzip reads from it in memory
    std::size_t length = 0;
    std::string_view bytes() const { return {data.get(), length}; }
    const detail::ZipLibrary* lib = nullptr; // set before zip
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t, std::less<>> entries; // name -> index
    std::map<std::string, zip_uint64_t, std::less<>> sizes;

    // The body runs before the members are destroyed, so the zip is closed while data, which it
    // reads from, still exists.
    ~Archive() {
        if (zip) {
            lib->discard(zip);
        }
    }

    // The entry's bytes, read whole; nullopt (and why, naming the entry) when it cannot be read,
    // its CRC is wrong, or it holds more or fewer bytes than it declares. Never holds more than
    // the declared size (checked against the limits when the bundle opened) plus one chunk.
    std::optional<std::string> read(std::string_view name, std::string* error) const {
        std::string out;
        if (!stream(name, &out, error)) {
            return std::nullopt;
        }
        return out;
    }

    // Reads the entry through to its end without keeping it: sizes and CRC checked.
    bool verify(std::string_view name, std::string* error) const { return stream(name, nullptr, error); }

private:
    bool stream(std::string_view name, std::string* out, std::string* error) const {
        auto it = entries.find(name);
        // A missing entry returns false and leaves error untouched, while a failed read fills it
        // in. checkIndex uses that difference to tell an absent index from a damaged one.
        if (it == entries.end()) {
            return false;
        }
        // listEntries fills entries and sizes with the same names, so a name found in one is in
        // the other.
        const zip_uint64_t size = sizes.find(name)->second;
        zip_file_t* file = lib->fopen_index(zip, it->second, 0);
        std::string why;
        if (!file) {
            why = std::string("cannot be opened (") + lib->strerror(zip) + ")";
        } else {
            why = pump(*lib, file, size, out);
            lib->fclose(file);
        }
        if (!why.empty() && error) {
            *error = "the entry " + shown(name) + " " + why;
        }
        return why.empty();
    }

    static std::string pump(const detail::ZipLibrary& lib, zip_file_t* file, zip_uint64_t size,
                            std::string* out) {
        // The declared size reserves 1 MiB at most; beyond that the string grows with the bytes
        // that really arrive.
        if (out) {
            out->reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(size, 1u << 20)));
        }
        char chunk[64 * 1024];
        zip_uint64_t got = 0;
        for (;;) {
            // Asks for one byte more than is still due. For a declared size of 10, once 10 bytes
            // are in, room is 1: a read of 0 confirms the end, and a read of 1 makes got 11 and
            // shows the entry is too long. Reading on to the end also matters because that is
            // where libzip compares the CRC.
            const zip_uint64_t room = size + 1 - got;
            const zip_int64_t n = lib.fread(file, chunk, std::min<zip_uint64_t>(room, sizeof chunk));
            if (n < 0) {
                zip_error_t* e = lib.file_get_error(file);
                return lib.error_code_zip(e) == ZIP_ER_CRC
                           ? "is damaged (its CRC does not match)"
                           : std::string("cannot be read (") + lib.error_strerror(e) + ")";
            }
            if (n == 0) {
                return got == size ? std::string()
                                   : "is shorter than it says (" + std::to_string(got) + " of " +
                                         std::to_string(size) + " bytes)";
            }
            got += static_cast<zip_uint64_t>(n);
            if (got > size) {
                return "is longer than it says (more than " + std::to_string(size) + " bytes)";
            }
            if (out) {
                out->append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
};

namespace {

// Returns false in all cases, so a check can log and fail in a single return statement.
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
    // With exceptions turned off, text that is not JSON gives a discarded value, which the next
    // test catches.
    const auto index = nlohmann::json::parse(*text, nullptr, false);
    if (index.is_discarded() || !index.is_object() || index.value("format", "") != kBundleFormatName) {
        return refuse(path, "it is not an asset bundle");
    }
    if (index.value("version", 0) != kBundleFormatVersion) {
        return refuse(path, "its format version is not " + std::to_string(kBundleFormatVersion));
    }
    // An index without a name falls back to the bundle's file name, extension included.
    name = index.value("name", path.filename().string());
    return true;
}

// Why the entry as the directory declares it cannot be in a bundle; empty when it can.
std::string declaredProblem(const detail::ZipDirectoryEntry& e, std::uint64_t archiveSize,
                            const BundleLimits& limits) {
    const std::string name = shown(e.name);
    // A folder's name is tested without its last character, the slash: "pictures/" is checked as
    // "pictures". With the slash left on, entryNameProblem would find an empty last part and
    // refuse every folder.
    if (auto problem = entryNameProblem(e.isFolder() ? std::string_view(e.name).substr(0, e.name.size() - 1)
                                                     : std::string_view(e.name),
                                        limits);
        !problem.empty()) {
        return problem;
    }
    if (e.isSymbolicLink()) {
        return "the entry " + name + " is a symbolic link";
    }
    // Bit 0 of a zip entry's general purpose flags marks it as encrypted.
    if (e.flags & 1u) {
        return "the entry " + name + " is encrypted";
    }
    if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE) {
        return "the entry " + name + " uses compression method " + std::to_string(e.method);
    }
    if (e.compressedSize > archiveSize) {
        return "the entry " + name + " declares " + std::to_string(e.compressedSize) +
               " stored bytes, more than the whole file holds";
    }
    // Stored entries are plain copies, so their two sizes have to agree; with deflate they may
    // differ.
    if (e.method == ZIP_CM_STORE && e.size != e.compressedSize) {
        return "the entry " + name + " is stored but declares " + std::to_string(e.size) + " bytes for " +
               std::to_string(e.compressedSize) + " stored bytes";
    }
    if (e.size > limits.maxEntryBytes) {
        return "the entry " + name + " declares " + std::to_string(e.size) + " bytes, more than the " +
               std::to_string(limits.maxEntryBytes) + " an entry may hold";
    }
    return {};
}

// The directory as stored, checked before libzip or any allocation trusts it.
bool checkDeclared(const detail::ZipDirectory& directory, const std::filesystem::path& path,
                   std::uint64_t archiveSize, const BundleLimits& limits) {
    if (!directory.problem.empty()) {
        return refuse(path, directory.problem);
    }
    // Real bundles hold about what they weigh (pictures are PNG, scenes small): what the entries
    // may unpack to grows with the file, so a small file cannot ask for much memory.
    const std::uint64_t totalAllowed =
        std::min(limits.maxTotalBytes, limits.expansionAllowance + limits.expansionFactor * archiveSize);
    // As an example, an allowance of 1000, a factor of 10 and a file of 200 bytes permit 1000 + 10
    // * 200 = 3000 bytes, unless maxTotalBytes is lower. The sum is tested after each addition, so
    // it passes the limit by one entry at most before the bundle is refused.
    std::uint64_t total = 0;
    for (const auto& e : directory.entries) {
        if (auto problem = declaredProblem(e, archiveSize, limits); !problem.empty()) {
            return refuse(path, problem);
        }
        total += e.size;
        if (total > totalAllowed) {
            return refuse(path, "its entries declare more than " + std::to_string(totalAllowed) +
                                    " bytes in all (at the entry " + shown(e.name) + ")");
        }
    }
    return true;
}

// Ties the directory that checkDeclared approved to what libzip will really read. The two are
// compared index by index, since limits checked on one list mean nothing if libzip sees another.
// On success archive.entries and archive.sizes are filled, which read and verify depend on.
bool listEntries(AssetBundle::Archive& archive, const detail::ZipDirectory& directory,
                 const std::filesystem::path& path) {
    const detail::ZipLibrary& lib = *archive.lib;
    const zip_int64_t count = lib.get_num_entries(archive.zip, 0);
    if (count < 0 || static_cast<std::size_t>(count) != directory.entries.size()) {
        return refuse(path, "its directory does not list the entries the archive holds");
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const detail::ZipDirectoryEntry& e = directory.entries[static_cast<std::size_t>(i)];
        zip_stat_t st;
        lib.stat_init(&st);
        // ZIP_FL_ENC_RAW returns the name bytes as stored, without conversion, so they can be
        // compared with the directory's. The valid bits are tested first because st.name and
        // st.size mean nothing without them.
        if (lib.stat_index(archive.zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) || e.name != st.name ||
            st.size != e.size) {
            return refuse(path, "the entry " + shown(e.name) + " is not what the directory says");
        }
        // Folders are left out of the maps, so hasEntry and entryNames do not report them and they
        // are not read through.
        if (e.isFolder()) {
            continue;
        }
        // The map would silently keep the first of two equal names, so the failed insertion is
        // turned into a refusal.
        if (!archive.entries.emplace(e.name, static_cast<zip_uint64_t>(i)).second) {
            return refuse(path, "the entry " + shown(e.name) + " appears twice");
        }
        archive.sizes.emplace(e.name, e.size);
    }
    // Every entry is read through once (a chunk at a time, nothing kept), so a damaged bundle is
    // refused when it opens rather than when a scene needs the damaged part.
    for (const auto& [entryName, index] : archive.entries) {
        std::string why;
        if (!archive.verify(entryName, &why)) {
            return refuse(path, why);
        }
    }
    return true;
}

// The whole file in one read into a buffer that is not cleared first: as cheap as reading it.
bool readInto(const std::filesystem::path& path, AssetBundle::Archive& archive) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    if (ok) {
        archive.length = static_cast<std::size_t>(st.st_size);
        // An empty file still gets a buffer of one byte, so data is not a zero-length array;
        // length stays 0 and the loop is skipped.
        archive.data = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(archive.length, 1));
        std::size_t got = 0;
        while (ok && got < archive.length) {
            // A single read may return less than was asked, so the loop goes on from got until
            // length bytes are in. A return of 0 before that means the file became shorter after
            // fstat, and counts as a failure.
            const ssize_t n = ::read(fd, archive.data.get() + got, archive.length - got);
            // A signal interrupted the call before any byte arrived; this is not an error and the
            // read is repeated.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            ok = n > 0;
            got += ok ? static_cast<std::size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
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
    // Tested before readInto, which allocates a buffer for the whole file.
    if (fileSize > limits.maxFileBytes) {
        refuse(path, "the file is larger than " + std::to_string(limits.maxFileBytes) + " bytes");
        return nullptr;
    }
    auto archive = std::make_unique<Archive>();
    if (!readInto(path, *archive)) {
        refuse(path, "the file cannot be read");
        return nullptr;
    }
    const detail::ZipDirectory directory = detail::readZipDirectory(archive->bytes(), limits.maxEntries);
    if (!checkDeclared(directory, path, archive->length, limits)) {
        return nullptr;
    }
    std::string unavailable;
    archive->lib = detail::ZipLibrary::get(&unavailable);
    if (!archive->lib) {
        refuse(path, "the archive library could not be loaded (" + unavailable + ")");
        return nullptr;
    }
    const detail::ZipLibrary& lib = *archive->lib;
    zip_error_t error;
    lib.error_init(&error);
    // The 0 tells libzip not to free the buffer. It stays owned by archive->data, which therefore
    // has to outlive the zip.
    zip_source_t* source = lib.source_buffer_create(archive->data.get(), archive->length, 0, &error);
    if (source) {
        archive->zip = lib.open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive->zip) {
            // A successful open takes over the source, so it is freed here only after a failed
            // one.
            lib.source_free(source);
        }
    }
    if (!archive->zip) {
        refuse(path, std::string("it is not a readable archive (") + lib.error_strerror(&error) + ")");
        lib.error_fini(&error);
        return nullptr;
    }
    lib.error_fini(&error);

    std::string name;
    // listEntries has to come first: checkIndex reads the index entry through the maps it fills.
    // On failure the unique_ptr closes the zip and frees the buffer.
    if (!listEntries(*archive, directory, path) || !checkIndex(*archive, path, name)) {
        return nullptr;
    }

    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->path_ = path;
    bundle->name_ = std::move(name);
    bundle->archive_ = std::move(archive);
    Application* app = Application::current();
    // Without an explicit scene manager the current application's is used. With neither, the
    // bundle still opens, but its scenes are not registered anywhere.
    if (!scenes && app) {
        scenes = &app->scenes();
    }
    if (scenes) {
        // The source locks a weak reference to the bundle at each use, so the bundle can own the
        // source without the two keeping each other alive.
        bundle->source_ = std::make_shared<BundleSceneSource>(bundle);
        bundle->scenes_ = scenes;
        // Remembered so that unload can tell whether the application of load time is still the
        // current one.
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
    // Does little after an explicit unload: the source and archive are already gone, so nothing is
    // removed twice or logged again, and kept pictures are dropped.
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
        // Only files directly in the folder count: "scenes/town.scene.json" gives "town" (22
        // characters less 7 and 11 leaves 4), while "scenes/old/town.scene.json" is passed over
        // for its second slash.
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
    // An absent entry is an ordinary answer and is not logged; an entry that is listed but cannot
    // be read is.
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
    // The cache is asked before the archive, so repeated calls share one Picture, and pictures
    // kept by unload(false) are still found after the archive has closed.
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
    // scenes_ does not own the scene manager, and an application's manager is destroyed along with
    // it. The source is therefore removed only while the application noted at load is still
    // current; otherwise the pointer is dropped without being used.
    if (source_ && scenes_ && Application::current() == sceneOwner_) {
        scenes_->removeSource(source_.get());
    }
    source_.reset();
    scenes_ = nullptr;
    const bool wasLoaded = archive_ != nullptr;
    archive_.reset();
    // Clearing releases just the cache's references; a Picture that a caller still holds lives on.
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
        // A bundle can be alive but already unloaded while someone holds it, so locking alone is
        // not enough.
        if (auto b = w.lock(); b && b->isLoaded()) {
            out.push_back(b);
        }
    }
    return out;
}

} // namespace engine

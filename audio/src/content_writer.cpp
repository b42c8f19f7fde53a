/*
 * Builds audio content in memory and saves it. BankWriter keeps one JSON document: its calls
 * append an entry to one of the section arrays and return the writer so that calls can be chained,
 * and text() prints the result. PackageWriter collects named byte buffers, and nothing touches the
 * disk until write() turns them into a zip archive. The text of a bank can be added to a package
 * as an entry. References between entries are written as given, so a sound may be named before it
 * is added.
 */
#include "audio/content_writer.hpp"

#include "memory_archive.hpp"

#include <ctime>
#include <nlohmann/json.hpp>
#include <zip.h>

namespace audio {

namespace {
constexpr std::time_t kEntryTime = 1577836800; // 2020-01-01
} // namespace

using nlohmann::ordered_json;

// The ordered JSON type keeps keys in insertion order, so the same calls give the same text. The
// sections exist from the start: an unused one is printed as an empty array, and push_back finds
// an array to append to.
struct BankWriter::Doc {
    ordered_json root = {{"format", "ulo-bank"},
                         {"version", 1},
                         {"parameters", ordered_json::array()},
                         {"switchGroups", ordered_json::array()},
                         {"buses", ordered_json::array()},
                         {"structures", ordered_json::array()},
                         {"events", ordered_json::array()}};
};

// These members are defined where Doc is complete, which the owning pointer needs to destroy it. A
// writer that has been moved from holds no document, so it may only be assigned to or destroyed.
BankWriter::BankWriter() : doc_(std::make_unique<Doc>()) {}
BankWriter::~BankWriter() = default;
BankWriter::BankWriter(BankWriter&&) noexcept = default;
BankWriter& BankWriter::operator=(BankWriter&&) noexcept = default;

// The numbers are stored as passed. Keeping min at or below max is up to the caller, since the
// engine clamps values into that range.
BankWriter& BankWriter::parameter(const std::string& name, double min, double max, double defaultValue) {
    doc_->root["parameters"].push_back(
        {{"name", name}, {"min", min}, {"max", max}, {"default", defaultValue}});
    return *this;
}

BankWriter& BankWriter::switchGroup(const std::string& name, const std::vector<std::string>& states) {
    doc_->root["switchGroups"].push_back({{"name", name}, {"states", states}});
    return *this;
}

BankWriter& BankWriter::busVolume(const std::string& bus, const std::string& parameter,
                                  const std::vector<std::pair<double, double>>& curve, double volumeDb) {
    ordered_json b = {{"bus", bus}, {"volume", volumeDb}};
    // Without a parameter name the volume is fixed, and a curve passed along with it is dropped.
    if (!parameter.empty()) {
        b["parameter"] = parameter;
        ordered_json points = ordered_json::array();
        for (const auto& [x, y] : curve) {
            // Each point becomes a two-element array: {0, -96} and {1, 0} give [[0.0, -96.0],
            // [1.0, 0.0]].
            points.push_back({x, y});
        }
        b["curve"] = points;
    }
    doc_->root["buses"].push_back(std::move(b));
    return *this;
}

BankWriter& BankWriter::sound(const std::string& name, const std::string& media, const std::string& bus,
                              bool loop, double volumeDb) {
    doc_->root["structures"].push_back({{"name", name},
                                        {"type", "sound"},
                                        {"media", media},
                                        {"bus", bus},
                                        {"loop", loop},
                                        {"volume", volumeDb}});
    return *this;
}

// The children become an object keyed by state. They come from a std::map, so they are written
// sorted by state, whatever order the caller filled it in.
BankWriter& BankWriter::switchContainer(const std::string& name, const std::string& group,
                                        const std::string& defaultState,
                                        const std::map<std::string, std::string>& childByState) {
    doc_->root["structures"].push_back({{"name", name},
                                        {"type", "switch"},
                                        {"group", group},
                                        {"default", defaultState},
                                        {"children", childByState}});
    return *this;
}

BankWriter& BankWriter::randomContainer(const std::string& name, const std::vector<std::string>& children) {
    doc_->root["structures"].push_back({{"name", name}, {"type", "random"}, {"children", children}});
    return *this;
}

BankWriter& BankWriter::timeline(const std::string& name, double length, const std::vector<Clip>& clips,
                                 const std::vector<Marker>& markers) {
    ordered_json c = ordered_json::array();
    for (const Clip& clip : clips) {
        ordered_json j = {{"time", clip.time}, {"target", clip.target}};
        // An unset duration leaves the key out altogether, which keeps it distinct from a duration
        // of zero.
        if (clip.duration) {
            j["duration"] = *clip.duration;
        }
        j["fadeIn"] = clip.fadeIn;
        j["fadeOut"] = clip.fadeOut;
        j["volume"] = clip.volumeDb;
        c.push_back(std::move(j));
    }
    ordered_json m = ordered_json::array();
    for (const Marker& marker : markers) {
        m.push_back({{"time", marker.time}, {"label", marker.label}});
    }
    doc_->root["structures"].push_back(
        {{"name", name}, {"type", "timeline"}, {"length", length}, {"clips", c}, {"markers", m}});
    return *this;
}

// Name and id are each written only when given. An event with an id and no name can be posted by
// its number alone.
BankWriter& BankWriter::event(const std::string& name, const std::vector<Action>& actions,
                              std::optional<EventId> id) {
    ordered_json e = ordered_json::object();
    if (!name.empty()) {
        e["name"] = name;
    }
    if (id) {
        e["id"] = *id;
    }
    ordered_json a = ordered_json::array();
    for (const Action& action : actions) {
        ordered_json j = {{"type", action.type}, {"target", action.target}, {"fade", action.fade}};
        if (action.global) {
            j["scope"] = "global";
        }
        a.push_back(std::move(j));
    }
    e["actions"] = a;
    doc_->root["events"].push_back(std::move(e));
    return *this;
}

// Indents by two spaces. Building may go on afterwards; nlohmann's dump throws if a string is not
// valid UTF-8.
std::string BankWriter::text() const {
    return doc_->root.dump(2) + "\n";
}

void PackageWriter::add(const std::string& entryName, std::vector<std::uint8_t> bytes) {
    entries_.emplace_back(entryName, std::move(bytes));
}

void PackageWriter::add(const std::string& entryName, const std::string& text) {
    entries_.emplace_back(entryName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Names are checked here, not in add(). A name added twice fails too, because zip_file_add is not
// told to overwrite.
bool PackageWriter::write(const std::filesystem::path& path, std::string& error) const {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        // A failed zip_open returns no archive to ask for the reason, so the text is made from the
        // bare code.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = "cannot create " + path.string() + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    for (const auto& [name, bytes] : entries_) {
        if (!detail::safeEntryName(name)) {
            error = "unsafe entry name \"" + name + "\"";
            zip_discard(archive);
            return false;
        }
        // libzip reads the buffer when the archive closes; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive owns the source only after a successful add, so it is freed here. The
            // error text belongs to the archive and must be copied before the discard.
            zip_source_free(source);
            error = "cannot add \"" + name + "\": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        // One fixed time for every entry, so the same content always makes the same bytes.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
        // Ogg data is already compressed, so it is stored as it is. The match is case-sensitive
        // and needs a character before the dot: "a.ogg" is stored, "A.OGG" is deflated.
        bool media = name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 media ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The data is written during the close. When that fails the archive is still open and has to
    // be discarded.
    if (zip_close(archive) != 0) {
        error = "cannot write " + path.string() + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace audio

/*
 * Loads packages and banks, turns posted events into playbacks and hands them to the mixer. Calls
 * on Engine change the state in Impl and send commands through one ring; the mixer reports markers
 * and ended playbacks through another. Those notices become pending callbacks, which run inside
 * deliverCallbacks(). Mixing is driven by advance() until a sound device has been taken, and by
 * the device's own thread from then on. A bank inside a package needs that package loaded first,
 * and its events and switches are known once the bank is loaded. Each frame, the application calls
 * advance() and deliverCallbacks().
 */
#include "audio/engine.hpp"

#include "audio/event_id.hpp"
#include "bank_parser.hpp"
#include "device_output.hpp"
#include "log.hpp"
#include "memory_archive.hpp"
#include "mixer.hpp"
#include "resolver.hpp"
#include "spsc_ring.hpp"
#include "wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <list>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

// Index:
//   [SECTION] Records kept per bank, package, object and post
//   [SECTION] Engine state shared with the mixing thread
//   [SECTION] Content: base paths, packages, banks
//   [SECTION] Objects and the listener
//   [SECTION] Playing: events, stops, switches, parameters, suspend
//   [SECTION] Per frame: advancing and callbacks
//   [SECTION] Observation: clock, capture log, bus gains

namespace audio {

using namespace detail;

// [SECTION] Records kept per bank, package, object and post
namespace {

// This limits the ring, not the number of commands: what does not fit waits in Impl::overflow.
constexpr std::size_t kCommandCapacity = 4096;
constexpr std::size_t kNoticeCapacity = 16384;
// Headless mixing goes in steps of this many frames and drains the notice ring after each one.
constexpr std::size_t kHeadlessChunkFrames = 1024;
// Sounds cut by an unload or a destroyed object still get a short fade, so nothing clicks.
constexpr std::uint64_t kCutFadeFrames = kSampleRate / 50;
constexpr std::uintmax_t kMaxFileBytes = kMaxPackageFileBytes; // packages and loose banks alike

// The serial names one particular load. A bank that is unloaded and loaded again gets a new
// number, so a stop meant for the old load does not match playbacks of the new one.
struct LoadedBank {
    std::string name;
    std::uint32_t serial = 0;
    Bank bank;
};

// Path, size and time together tell whether a repeated load would read the same file again.
struct LoadedPackage {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    Archive archive;
};

// The chosen state of each switch group, by group name. The transparent comparison allows lookups
// by string_view without building a string.
struct ObjectState {
    std::string name;
    std::map<std::string, std::string, std::less<>> switches;
};

// One posted event. The record is shared between the table of posts and the queued callbacks, so
// clearing its callback also silences a notification that is already queued.
struct PostRecord {
    ObjectId object = 0;
    std::string eventName;
    Callback callback; // cleared when its receiver is gone
    std::uint64_t cookie = 0;
    std::uint32_t flags = 0;
    // Playbacks started by this post whose End notice has not been handled yet. The post ends when
    // this reaches zero.
    int remaining = 0;
};

// A notification waiting for deliverCallbacks(). It holds the record alive after the post has left
// the table.
struct PendingCallback {
    std::shared_ptr<PostRecord> record;
    CallbackInfo info;
};

// Both pointers lead into a LoadedBank, so they are valid only while that bank stays loaded.
struct EventRef {
    const LoadedBank* bank = nullptr;
    const Event* event = nullptr;
};

// Uses the stream's default six significant digits: 1.0 becomes "1" and 0.25 stays "0.25".
std::string formatValue(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Changes ASCII letters only and ignores the locale; the bytes of other UTF-8 characters pass
// through untouched.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// A package file read whole into a buffer that is not cleared first (it is read over at once).
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::span<const std::uint8_t> span() const { return {data.get(), size}; }
};

bool readFile(const std::filesystem::path& path, FileBytes& bytes, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    bytes.size = static_cast<std::size_t>(size);
    // An empty file still gets one byte of storage, while size stays 0 and the read is skipped. If
    // the file has shrunk since its size was taken, the read below comes up short and fails.
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(bytes.size, 1));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data.get()), static_cast<std::streamsize>(size))) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

// Loose banks are small: a copy out of the one reader is cheap.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    FileBytes raw;
    if (!readFile(path, raw, error)) {
        return false;
    }
    bytes.assign(raw.data.get(), raw.data.get() + raw.size);
    return true;
}

// Either an archive or the reason there is none. The error is returned rather than logged, because
// the read may run on another thread.
struct ReadPackage {
    std::optional<Archive> archive;
    std::string error;
};

ReadPackage readPackage(const std::filesystem::path& path) {
    ReadPackage out;
    FileBytes bytes;
    if (readFile(path, bytes, out.error)) {
        // The span is taken before the buffer changes owner. Moving the pointer does not move the
        // memory, so the span still points at the same bytes afterwards.
        const auto span = bytes.span();
        // Stored entries stay in the file's buffer: one copy of the package in memory.
        out.archive =
            readArchive(span, out.error, std::shared_ptr<const std::uint8_t[]>(std::move(bytes.data)));
    }
    return out;
}

// Packages being read ahead (main thread only), each with the size and time it had then.
struct PackageAhead {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::future<ReadPackage> result;
};

// The list belongs to the process and not to an Engine, so engines in the same process share it.
std::vector<PackageAhead>& packagesAhead() {
    static std::vector<PackageAhead> ahead; // a result nobody took is waited for at exit
    return ahead;
}

// The read-ahead result of this very file, if it has not changed since; taken once.
std::optional<ReadPackage> takeAhead(const std::filesystem::path& path, std::uintmax_t size,
                                     std::filesystem::file_time_type modified) {
    auto& ahead = packagesAhead();
    std::error_code ec;
    const auto it = std::find_if(ahead.begin(), ahead.end(), [&](const PackageAhead& a) {
        // Compares the files themselves, so a relative and an absolute path to one file match. If
        // the check fails, it counts as no match.
        return std::filesystem::equivalent(a.path, path, ec);
    });
    if (it == ahead.end()) {
        return std::nullopt;
    }
    // The entry leaves the list before its result is asked for, so it is gone even if get()
    // throws. get() waits when the read is still running.
    PackageAhead found = std::move(*it);
    ahead.erase(it);
    ReadPackage read = found.result.get();
    // A file that changed since the read began makes the result stale. It is dropped, and the
    // caller reads the file again.
    if (found.size != size || found.modified != modified) {
        return std::nullopt;
    }
    return read;
}

} // namespace

void Engine::readPackageAhead(const std::filesystem::path& file) {
    std::error_code ec;
    PackageAhead a;
    a.path = file;
    // Size and time are taken before the read starts. A change made during the read then shows up
    // as a difference in takeAhead().
    a.size = std::filesystem::file_size(file, ec);
    if (!ec) {
        a.modified = std::filesystem::last_write_time(file, ec);
    }
    if (ec) {
        return; // the load reports it
    }
    try {
        a.result = std::async(std::launch::async, readPackage, file);
    } catch (const std::system_error&) {
        return; // no thread to be had: the load reads it itself
    }
    // The future has to be kept: the destructor of one made by std::async waits for its task,
    // which would turn this into a blocking read.
    packagesAhead().push_back(std::move(a));
}

// [SECTION] Engine state shared with the mixing thread
struct Engine::Impl {
    // The mixer is built on the two rings, and the device on the mixer and the log, so those
    // members must be declared in that order.
    explicit Impl(EngineConfig c)
        : config(std::move(c)), commands(kCommandCapacity), notices(kNoticeCapacity),
          mixer(commands, notices), device(mixer, log), random(config.randomSeed) {
        log.setSink(config.logSink);
        // A gain of 1 is 0 dB, the level of a bus that no bank mentions. updateBuses() sends only
        // differences from these values, so such a bus needs no command.
        busGains.fill(1.0f);
    }

    EngineConfig config;
    Log log;
    SpscRing<Command> commands;
    SpscRing<Notice> notices;
    Mixer mixer;
    DeviceOutput device;
    std::deque<Command> overflow; // commands the ring had no room for, sent first next time
    std::deque<Notice> held;      // notices not yet heard
    WavWriter wav;
    bool capturing = false;
    MixTap tap;

    std::vector<std::filesystem::path> basePaths;
    std::vector<LoadedPackage> packages; // load order; searched newest first
    // Held by pointer so that a bank keeps its address when the vector grows; eventsById points
    // into the banks.
    std::vector<std::unique_ptr<LoadedBank>> banks;
    std::uint32_t nextBankSerial = 1;
    std::unordered_map<EventId, EventRef> eventsById;
    // The states of a group from all loaded banks together, used to check setSwitch().
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> switchStates;
    std::map<std::string, Parameter, std::less<>> declaredParameters;
    // Values as the caller set them, not clamped. They outlive the banks, so a volume survives an
    // unload and a later load.
    std::map<std::string, float, std::less<>> parameterValues;
    std::array<float, kBusCount> busGains{};

    std::unordered_map<ObjectId, ObjectState> objects;
    ObjectId listener = 0;
    // Posts that still have a playback running. One with nothing to play never enters.
    std::unordered_map<PlayingId, std::shared_ptr<PostRecord>> posts;
    PlayingId nextPlayingId = 1;
    std::vector<PendingCallback> pending;
    // Lent to the resolver on each post, so the last choices carry over from one post to the next
    // and are shared by all objects.
    std::map<std::string, std::size_t> lastRandomChild;
    std::mt19937 random;

    bool suspended = false;
    double clock = 0.0;     // every advance()
    double audioTime = 0.0; // advance() while awake: what headless mixing follows
    // Frames mixed by mixHeadless(). An arriving device takes over the count from here.
    std::uint64_t mixed = 0;
    std::deque<CaptureEntry> capture;

    // --- helpers ------------------------------------------------------------------------------

    std::string objectName(ObjectId object) const {
        // A known name comes first, even for object 0. Without one, object 7 is shown as "#7" and
        // object 0 as an empty string.
        auto it = objects.find(object);
        if (it != objects.end() && !it->second.name.empty()) {
            return it->second.name;
        }
        return object == 0 ? std::string() : "#" + std::to_string(object);
    }

    // Keeps the newest entries and drops the oldest; a capacity of 0 turns the log off. The
    // object's name is looked up now, so a caller that erases the object must record first.
    void record(CallKind kind, ObjectId object, std::string name, std::string value = {}, PlayingId id = 0) {
        if (config.captureLogCapacity == 0) {
            return;
        }
        while (capture.size() >= config.captureLogCapacity) {
            capture.pop_front();
        }
        capture.push_back({clock, objectName(object), kind, std::move(name), std::move(value), id});
    }

    // Commands must arrive in the order they were sent. While older ones wait in overflow, a new
    // one goes behind them even if the ring has room, or a stop could overtake the start it is
    // meant for.
    void send(const Command& c) {
        flushOverflow();
        if (!overflow.empty() || !commands.push(c)) {
            overflow.push_back(c);
        }
    }

    void flushOverflow() {
        // A command leaves the queue only after the ring has accepted it, so a full ring loses
        // nothing.
        while (!overflow.empty() && commands.push(overflow.front())) {
            overflow.pop_front();
        }
    }

    // Creates the object on first use. An empty name keeps the one it already has.
    void touchObject(ObjectId object, std::string_view name) {
        ObjectState& state = objects[object];
        if (!name.empty() && state.name != name) {
            state.name = std::string(name);
        }
    }

    Bytes findEntry(std::string_view name) const {
        // The newest package wins, and each is searched in full before an older one. Asking for
        // "step.ogg" finds "media/step.ogg" in the newest package before an exact "step.ogg" in an
        // older one.
        for (auto it = packages.rbegin(); it != packages.rend(); ++it) {
            auto found = it->archive.entries.find(name);
            if (found != it->archive.entries.end()) {
                return found->second;
            }
            // No exact match, so the part after the last slash is compared. Entries without a
            // slash were covered by the lookup above.
            for (const auto& [entry, bytes] : it->archive.entries) {
                std::size_t slash = entry.rfind('/');
                if (slash != std::string::npos && std::string_view(entry).substr(slash + 1) == name) {
                    return bytes;
                }
            }
        }
        return nullptr;
    }

    std::optional<std::filesystem::path> findFile(std::string_view fileName) const {
        std::filesystem::path name{std::string(fileName)};
        std::error_code ec;
        // An absolute path is taken as it is and does not fall back to the base paths.
        if (name.is_absolute()) {
            return std::filesystem::is_regular_file(name, ec) ? std::optional(name) : std::nullopt;
        }
        // The base path added last is tried first.
        for (auto it = basePaths.rbegin(); it != basePaths.rend(); ++it) {
            std::filesystem::path candidate = *it / name;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    const LoadedBank* bankNamed(std::string_view name) const {
        for (const auto& b : banks) {
            if (b->name == name) {
                return b.get();
            }
        }
        return nullptr;
    }

    // Built from scratch after every change to the banks, because the event table holds pointers
    // into them. A parameter declared by two banks takes the later bank's declaration.
    void rebuildIndexes() {
        eventsById.clear();
        switchStates.clear();
        declaredParameters.clear();
        for (const auto& b : banks) {
            for (const Event& e : b->bank.events) {
                eventsById[e.id] = {b.get(), &e};
            }
            for (const SwitchGroup& g : b->bank.switchGroups) {
                // Banks can extend each other's groups: {wood, stone} in one bank and {grass} in
                // another give a group of three states.
                auto& states = switchStates[g.name];
                states.insert(g.states.begin(), g.states.end());
            }
            for (const Parameter& p : b->bank.parameters) {
                declaredParameters[p.name] = p;
            }
        }
        // Comes last because the curves need the declared defaults and ranges gathered above.
        updateBuses();
    }

    // A value set by the caller goes before the declared default, and without either the result is
    // 0. Clamping happens on reading: 150 reads as 100 under a range of 0 to 100, and as 150 while
    // no bank declares the parameter.
    float parameterValue(std::string_view name) const {
        auto declared = declaredParameters.find(name);
        auto set = parameterValues.find(name);
        double v = set != parameterValues.end()           ? set->second
                   : declared != declaredParameters.end() ? declared->second.defaultValue
                                                          : 0.0;
        if (declared != declaredParameters.end()) {
            v = std::clamp(v, declared->second.min, declared->second.max);
        }
        return static_cast<float>(v);
    }

    void updateBuses() {
        for (int b = 0; b < kBusCount; ++b) {
            double db = 0.0;
            for (const auto& bank : banks) {
                for (const BusVolume& v : bank->bank.buses) {
                    if (static_cast<int>(v.bus) == b) {
                        // A later entry for the same bus replaces the earlier one; levels do not
                        // add up across banks. Within one entry the curve is added: a volume of -6
                        // dB and a curve value of -14 dB make -20 dB, a gain of 0.1.
                        db = v.volumeDb;
                        if (!v.parameter.empty()) {
                            db += evaluateCurve(v.curve, parameterValue(v.parameter));
                        }
                    }
                }
            }
            // -96 dB is the bottom of the volume range: silence.
            float gain = db <= -96.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20.0));
            // Only a changed gain is sent, so calling this often does not fill the command ring.
            if (gain != busGains[static_cast<std::size_t>(b)]) {
                busGains[static_cast<std::size_t>(b)] = gain;
                Command c;
                c.kind = Command::Kind::BusGain;
                c.bus = b;
                c.gain = gain;
                send(c);
            }
        }
    }

    bool parameterDrivesBus(std::string_view name) const {
        for (const auto& bank : banks) {
            for (const BusVolume& v : bank->bank.buses) {
                if (v.parameter == name) {
                    return true;
                }
            }
        }
        return false;
    }

    // --- posting ------------------------------------------------------------------------------

    PlayingId post(const EventRef* ref, const std::string& label, ObjectId object, std::string_view name,
                   std::uint32_t flags, Callback callback, std::uint64_t cookie) {
        // Done before anything is recorded, so the log entries below already show the object's
        // name.
        touchObject(object, name);
        if (ref == nullptr) {
            record(CallKind::Post, object, label, "unknown event", 0);
            log.once(LogLevel::Warning, "event", label, "Audio: unknown event \"" + label + "\"");
            return 0;
        }
        PlayingId id = nextPlayingId++;
        // 0 is the answer for a failed post, so it is skipped when the counter wraps around.
        if (nextPlayingId == 0) {
            nextPlayingId = 1;
        }
        record(CallKind::Post, object, label, {}, id);
        auto rec = std::make_shared<PostRecord>();
        rec->object = object;
        rec->eventName = label;
        rec->callback = std::move(callback);
        rec->cookie = cookie;
        rec->flags = flags;
        // The reference is used by the switch lookup below. References into an unordered_map stay
        // valid when other objects are added.
        ObjectState& state = objects[object];
        for (const Action& action : ref->event->actions) {
            const Structure& target = ref->bank->bank.structures.at(action.target);
            std::uint64_t fade = secondsToFrames(action.fade);
            // Other kinds of action start nothing and are not counted. They carry the hash of the
            // target's name, the same value a playback holds as its rootKey, and reach other
            // objects only when marked global.
            if (action.kind != ActionKind::Play) {
                Command c;
                c.kind = Command::Kind::Act;
                c.action = action.kind;
                c.object = object;
                c.anyObject = action.global;
                c.key = eventIdFromName(action.target);
                c.fadeFrames = fade;
                send(c);
                continue;
            }
            auto playback = std::make_unique<Playback>();
            playback->playingId = id;
            playback->object = object;
            playback->rootKey = eventIdFromName(action.target);
            // unloadBank() sends this serial to stop what the bank started.
            playback->bankSerial = ref->bank->serial;
            playback->fadeIn = fade;
            ResolveContext context{ref->bank->bank,
                                   [this](std::string_view media) { return findEntry(media); },
                                   [&state](std::string_view group) {
                                       // A group never set on this object gives an empty string,
                                       // which leaves the choice to the resolver.
                                       auto it = state.switches.find(group);
                                       return it == state.switches.end() ? std::string() : it->second;
                                   },
                                   lastRandomChild,
                                   random,
                                   log};
            resolveStructure(target, context, *playback);
            Command c;
            c.kind = Command::Kind::Start;
            // Ownership travels with the command. The playback comes back in an End notice and is
            // deleted in drainNotices(), or in the destructor if the engine ends first.
            c.playback = playback.release();
            send(c);
            ++rec->remaining;
        }
        if (rec->remaining == 0) {
            finishPost(id, rec); // nothing to play: it ends now, the caller still gets its callback
        } else {
            // Entering the post after its commands were sent loses no notice: they are handled on
            // this same thread, after this call.
            posts[id] = rec;
        }
        return id;
    }

    // Queues the callback instead of calling it, so user code does not run inside a post or in the
    // middle of mixing.
    void finishPost(PlayingId id, const std::shared_ptr<PostRecord>& rec) {
        record(CallKind::EndOfEvent, rec->object, rec->eventName, {}, id);
        if ((rec->flags & kCallbackEndOfEvent) && rec->callback) {
            CallbackInfo info;
            info.kind = CallbackKind::EndOfEvent;
            info.playingId = id;
            info.object = rec->object;
            info.cookie = rec->cookie;
            pending.push_back({rec, std::move(info)});
        }
    }

    // With a device, the mixer runs ahead of the speakers: a notice waits until its frame is heard.
    void drainNotices() {
        Notice n;
        // The ring is emptied first, even of notices that are not due yet, to keep room for the
        // mixer.
        while (notices.pop(n)) {
            held.push_back(n);
        }
        // Without a device everything counts as heard. With one, a notice for frame 5000 waits
        // while the card has taken 4096 frames. The loop stops at the first notice not yet due, so
        // it relies on them arriving in frame order.
        std::uint64_t heard = device.active() ? device.playedFrames() : ~std::uint64_t{0};
        while (!held.empty() && held.front().at <= heard) {
            n = held.front();
            held.pop_front();
            Playback* p = n.playback;
            auto it = posts.find(p->playingId);
            std::shared_ptr<PostRecord> rec = it == posts.end() ? nullptr : it->second;
            if (n.kind == Notice::Kind::Marker) {
                const PlaybackMarker& marker = p->markers[n.marker];
                if (rec) {
                    record(CallKind::Marker, rec->object, rec->eventName, marker.label, p->playingId);
                    if ((rec->flags & kCallbackMarker) && rec->callback) {
                        CallbackInfo info;
                        info.kind = CallbackKind::Marker;
                        info.playingId = p->playingId;
                        info.object = rec->object;
                        info.cookie = rec->cookie;
                        info.label = marker.label;
                        info.position = static_cast<double>(marker.frame) / kSampleRate;
                        pending.push_back({rec, std::move(info)});
                    }
                }
                // A marker only borrows the playback, which lives on until its End notice.
                continue;
            }
            // The id is copied because the playback is deleted on the next line. It is deleted
            // even when no record is found for it.
            PlayingId id = p->playingId;
            delete p;
            if (rec && --rec->remaining == 0) {
                // A post with several Play actions gets here once, after the last of them has
                // ended.
                posts.erase(id);
                finishPost(id, rec);
            }
        }
    }

    // Until the device opening has ended, and for good if it fails, mixing follows the
    // application's clock; an arriving device plays on from there.
    void takeDevice(bool wait) {
        if (device.take(wait, mixed) == DeviceOutput::Opening::Failed) {
            log.info("Audio: headless mixing on the application's clock instead");
        }
    }

    void mixHeadless(std::uint64_t frames) {
        // Two samples for each frame. A request for 2500 frames is mixed as 1024, 1024 and 452.
        std::array<float, kHeadlessChunkFrames * 2> buffer;
        while (frames > 0) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kHeadlessChunkFrames));
            // Repeated for each chunk, so that commands left over from a full ring get in as the
            // mixer makes room.
            flushOverflow();
            mixer.render(buffer.data(), n);
            if (capturing) {
                wav.write(buffer.data(), n);
            }
            if (tap) {
                tap(buffer.data(), n);
            }
            mixed += n;
            frames -= n;
            drainNotices(); // keeps the ring from filling during a long step
        }
    }

    ~Impl() {
        // Must come first: it ends the mixing thread. After that, this thread alone may use both
        // ends of the rings and the mixer.
        device.close();
        wav.close();
        Command c;
        while (commands.pop(c)) {
            // A start still in the ring or in overflow never reached the mixer, so its playback is
            // deleted here.
            if (c.kind == Command::Kind::Start) {
                delete c.playback;
            }
        }
        for (const Command& o : overflow) {
            if (o.kind == Command::Kind::Start) {
                delete o.playback;
            }
        }
        Notice n;
        while (notices.pop(n)) {
            held.push_back(n);
        }
        for (const Notice& h : held) {
            // Only an End notice hands a playback back. Deleting for a Marker as well would free
            // the same playback twice.
            if (h.kind == Notice::Kind::End) {
                delete h.playback;
            }
        }
        // What the mixer still holds has sent no End notice and completes the set.
        for (Playback* p : mixer.takeAll()) {
            delete p;
        }
    }
};

Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
    Impl& s = *impl_;
    if (s.config.mode == EngineConfig::Mode::Device) {
        // Returns at once, as the device opens on its own thread. Until it is taken, advance()
        // mixes headless, so events can be posted right away.
        s.device.startOpening(s.config.deviceBufferFrames);
        if (!s.config.capturePath.empty()) {
            s.log.warning("Audio: WAV capture is only made headless; ignored");
        }
    } else if (!s.config.capturePath.empty()) {
        std::string error;
        s.capturing = s.wav.open(s.config.capturePath, kSampleRate, kChannels, error);
        // A capture file that cannot be opened is only logged; the engine runs on without the
        // recording.
        if (!s.capturing) {
            s.log.error("Audio: " + error);
        }
    }
}

Engine::~Engine() = default;

void Engine::setLogSink(LogSink sink) {
    impl_->log.setSink(std::move(sink));
}

bool Engine::deviceActive() const {
    return impl_->device.active();
}

// Blocks until the opening has ended. Returns false if it failed or the engine was set up without
// a device.
bool Engine::waitForDevice() {
    impl_->takeDevice(true);
    return impl_->device.active();
}

std::uint64_t Engine::deviceUnderruns() const {
    return impl_->device.underruns();
}

// [SECTION] Content: base paths, packages, banks
void Engine::addBasePath(const std::filesystem::path& path) {
    impl_->record(CallKind::AddBasePath, 0, path.string());
    auto& paths = impl_->basePaths;
    // Adding a known path again moves it to the end, where it is searched first. Paths are
    // compared as written, not by the directory they lead to.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.push_back(path);
}

bool Engine::loadFilePackage(std::string_view fileName) {
    Impl& s = *impl_;
    s.record(CallKind::LoadPackage, 0, std::string(fileName));
    try {
        auto path = s.findFile(fileName);
        if (!path) {
            s.log.error("Audio: cannot load package \"" + std::string(fileName) +
                        "\": not found in the base paths");
            return false;
        }
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(*path, ec);
        auto modified = std::filesystem::last_write_time(*path, ec);
        auto same = std::find_if(s.packages.begin(), s.packages.end(),
                                 [&](const LoadedPackage& p) { return p.path == *path; });
        // A second load of an unchanged file costs no read and leaves the search order alone.
        if (same != s.packages.end() && same->size == size && same->modified == modified) {
            return true; // already loaded, unchanged
        }
        auto read = takeAhead(*path, size, modified);
        if (!read) {
            read = readPackage(*path);
        }
        std::optional<Archive>& archive = read->archive;
        if (!archive) {
            s.log.error("Audio: cannot load package \"" + path->string() + "\": " + read->error);
            return false;
        }
        // The old package is removed only once the new one has been read, so a failed reload keeps
        // the old content. The replacement goes to the end and becomes the newest.
        if (same != s.packages.end()) {
            s.packages.erase(same);
        }
        s.packages.push_back({*path, size, modified, std::move(*archive)});
        return true;
    } catch (const std::exception& e) {
        s.log.error("Audio: cannot load package \"" + std::string(fileName) + "\": " + e.what());
        return false;
    }
}

bool Engine::loadBank(std::string_view bankName) {
    Impl& s = *impl_;
    s.record(CallKind::LoadBank, 0, std::string(bankName));
    if (s.bankNamed(bankName) != nullptr) {
        return true;
    }
    const std::string name(bankName);
    try {
        std::string source = "a loaded package";
        // Packages go before loose files, so a loose bank is read only if no loaded package has an
        // entry of that name.
        Bytes bytes = s.findEntry(bankName);
        if (!bytes) {
            auto path = s.findFile(bankName);
            if (!path) {
                s.log.error("Audio: cannot load bank \"" + name +
                            "\": not in any loaded package or base path");
                return false;
            }
            std::vector<std::uint8_t> loose;
            std::string error;
            if (!readFile(*path, loose, error)) {
                s.log.error("Audio: cannot load bank \"" + path->string() + "\": " + error);
                return false;
            }
            bytes = ownedBytes(std::move(loose));
            source = path->string();
        }
        std::string error;
        std::optional<Bank> bank = parseBank(bytes->bytes, error);
        if (bank) {
            // One clash refuses the whole bank before any state has changed. An id must lead to a
            // single event, so the table cannot hold both.
            for (const Event& e : bank->events) {
                auto clash = s.eventsById.find(e.id);
                if (clash != s.eventsById.end()) {
                    error = "event id " + std::to_string(e.id) + " is already loaded from bank \"" +
                            clash->second.bank->name + "\"";
                    bank.reset();
                    break;
                }
            }
        }
        if (!bank) {
            s.log.error("Audio: cannot load bank \"" + name + "\" (from " + source + "): " + error);
            return false;
        }
        auto loaded = std::make_unique<LoadedBank>();
        loaded->name = name;
        loaded->serial = s.nextBankSerial++;
        loaded->bank = std::move(*bank);
        s.banks.push_back(std::move(loaded));
        // The bank's events cannot be found until this has run. It also applies parameter values
        // set before the bank was loaded.
        s.rebuildIndexes();
        return true;
    } catch (const std::exception& e) {
        s.log.error("Audio: cannot load bank \"" + name + "\": " + e.what());
        return false;
    }
}

void Engine::unloadBank(std::string_view bankName) {
    Impl& s = *impl_;
    s.record(CallKind::UnloadBank, 0, std::string(bankName));
    auto it =
        std::find_if(s.banks.begin(), s.banks.end(), [&](const auto& b) { return b->name == bankName; });
    if (it == s.banks.end()) {
        return;
    }
    Command c;
    c.kind = Command::Kind::StopBank;
    c.key = (*it)->serial;
    c.fadeFrames = kCutFadeFrames;
    // Sent before the bank is erased, while its serial can still be read. The posts stay in the
    // table until their End notices arrive, with their own copy of the event name.
    s.send(c);
    s.banks.erase(it);
    // Removes the pointers into the erased bank before any lookup can follow them.
    s.rebuildIndexes();
}

bool Engine::isBankLoaded(std::string_view bankName) const {
    return impl_->bankNamed(bankName) != nullptr;
}

// [SECTION] Objects and the listener
void Engine::registerObject(ObjectId object, std::string_view name) {
    // Named first, so the log entry shows the new name.
    impl_->touchObject(object, name);
    impl_->record(CallKind::RegisterObject, object, std::string(name));
}

void Engine::unregisterObject(ObjectId object) {
    Impl& s = *impl_;
    // Recorded while the object still exists, so the entry can show its name.
    s.record(CallKind::UnregisterObject, object, {});
    Command c;
    c.kind = Command::Kind::StopObject;
    c.object = object;
    c.fadeFrames = kCutFadeFrames;
    s.send(c);
    // The posts themselves stay, because their playbacks fade out and still report their end. Only
    // the callback is dropped.
    for (auto& [id, rec] : s.posts) {
        if (rec->object == object) {
            rec->callback = nullptr;
        }
    }
    // A post that has already ended is no longer in the table above but may still have a queued
    // notification, so the queue is searched as well.
    for (PendingCallback& p : s.pending) {
        if (p.info.object == object) {
            p.record->callback = nullptr;
        }
    }
    // The switches go with the object. A later post with the same id starts without any.
    s.objects.erase(object);
    if (s.listener == object) {
        s.listener = 0;
    }
}

void Engine::setDefaultListener(ObjectId object) {
    // The listener is stored and logged; no command goes to the mixer.
    impl_->listener = object;
    impl_->record(CallKind::DefaultListener, object, {});
}

ObjectId Engine::defaultListener() const {
    return impl_->listener;
}

// [SECTION] Playing: events, stops, switches, parameters, suspend
PlayingId Engine::postEvent(std::string_view eventName, ObjectId object, std::string_view objectName,
                            std::uint32_t callbackFlags, Callback callback, std::uint64_t cookie) {
    Impl& s = *impl_;
    try {
        auto it = s.eventsById.find(eventIdFromName(eventName));
        // A hash can match an event known only by its number, or one of another name: check the name.
        const EventRef* ref = nullptr;
        if (it != s.eventsById.end() && lowerCase(it->second.event->name) == lowerCase(eventName)) {
            ref = &it->second;
        }
        return s.post(ref, std::string(eventName), object, objectName, callbackFlags, std::move(callback),
                      cookie);
    } catch (const std::exception& e) {
        s.log.error("Audio: cannot post \"" + std::string(eventName) + "\": " + e.what());
        return 0;
    }
}

PlayingId Engine::postEvent(EventId eventId, ObjectId object, std::string_view objectName,
                            std::uint32_t callbackFlags, Callback callback, std::uint64_t cookie) {
    Impl& s = *impl_;
    try {
        auto it = s.eventsById.find(eventId);
        const EventRef* ref = it == s.eventsById.end() ? nullptr : &it->second;
        // An event without a name is logged and reported by its number, as is an id that no bank
        // knows.
        std::string label =
            ref != nullptr && !ref->event->name.empty() ? ref->event->name : std::to_string(eventId);
        return s.post(ref, label, object, objectName, callbackFlags, std::move(callback), cookie);
    } catch (const std::exception& e) {
        s.log.error("Audio: cannot post event " + std::to_string(eventId) + ": " + e.what());
        return 0;
    }
}

void Engine::stopPlaying(PlayingId playingId, int fadeMs) {
    Impl& s = *impl_;
    auto it = s.posts.find(playingId);
    // The call is recorded even when the post has ended, then with object 0 and an empty name.
    s.record(CallKind::Stop, it == s.posts.end() ? 0 : it->second->object,
             it == s.posts.end() ? std::string() : it->second->eventName, std::to_string(fadeMs) + " ms",
             playingId);
    if (it == s.posts.end()) {
        return; // already ended: nothing to stop
    }
    Command c;
    c.kind = Command::Kind::StopPlaying;
    c.playingId = playingId;
    // A negative fade counts as 0; 250 ms becomes 0.25 seconds. The post stays in the table until
    // its End notices are drained, so isPlaying() does not turn false at once.
    c.fadeFrames = secondsToFrames(std::max(fadeMs, 0) / 1000.0);
    s.send(c);
}

bool Engine::isPlaying(PlayingId playingId) const {
    return impl_->posts.contains(playingId);
}

void Engine::setSwitch(std::string_view group, std::string_view state, ObjectId object) {
    Impl& s = *impl_;
    s.record(CallKind::Switch, object, std::string(group), std::string(state));
    // Unlike parameters, switches are not kept for later: a group or state that no loaded bank
    // declares is dropped. Banks therefore have to be loaded before switches are set.
    auto g = s.switchStates.find(group);
    if (g == s.switchStates.end()) {
        s.log.once(LogLevel::Warning, "switch group", group,
                   "Audio: unknown switch group \"" + std::string(group) + "\"");
        return;
    }
    if (!g->second.contains(state)) {
        std::string key = std::string(group) + "/" + std::string(state);
        s.log.once(LogLevel::Warning, "switch state", key,
                   "Audio: unknown state \"" + std::string(state) + "\" of switch group \"" +
                       std::string(group) + "\"");
        return;
    }
    // Creates the object if needed. The state is looked up when an event is posted.
    s.objects[object].switches[std::string(group)] = std::string(state);
}

void Engine::setParameter(std::string_view name, float value) {
    Impl& s = *impl_;
    s.record(CallKind::Parameter, 0, std::string(name), formatValue(value));
    // Infinities are refused along with NaN, before the value can be stored and reach a bus gain.
    if (!std::isfinite(value)) {
        s.log.once(LogLevel::Warning, "parameter value", name,
                   "Audio: parameter \"" + std::string(name) + "\" given a value that is not a number");
        return;
    }
    // The value is kept even when no bank declares it yet: volumes are often set before banks load.
    s.parameterValues[std::string(name)] = value;
    if (!s.declaredParameters.contains(name)) {
        s.log.once(LogLevel::Warning, "parameter", name,
                   "Audio: unknown parameter \"" + std::string(name) + "\"");
        return;
    }
    // The buses are worked out again only when one of them follows this parameter.
    if (s.parameterDrivesBus(name)) {
        s.updateBuses();
    }
}

float Engine::parameter(std::string_view name) const {
    return impl_->parameterValue(name);
}

void Engine::suspend() {
    Impl& s = *impl_;
    s.record(CallKind::Suspend, 0, {});
    // The flag stops headless mixing in advance(), and the pause stops the card. A device still
    // being opened remembers the pause and stays silent when it arrives.
    s.suspended = true;
    s.device.pause(true);
}

void Engine::wakeUp() {
    Impl& s = *impl_;
    s.record(CallKind::WakeUp, 0, {});
    s.suspended = false;
    s.device.pause(false);
}

bool Engine::suspended() const {
    return impl_->suspended;
}

// [SECTION] Per frame: advancing and callbacks
void Engine::advance(double seconds) {
    Impl& s = *impl_;
    // Written as a negated comparison so that NaN is caught together with zero and negative steps.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        return;
    }
    s.takeDevice(false);
    s.clock += seconds;
    // The clock has already moved on, but audioTime has not. Waking up therefore continues where
    // the sound stopped instead of mixing the missed time in one go.
    if (s.suspended) {
        return;
    }
    s.audioTime += seconds;
    // The mixing thread sets its own pace here, so the only work left is to retry commands that
    // found the ring full.
    if (s.device.active()) {
        s.flushOverflow();
        return;
    }
    // The target comes from the total time, so rounding errors do not add up. With steps worth
    // 735.4 frames the targets are 735, 1471 and 2206, and the steps mix 735, 736 and 735 frames.
    auto target = static_cast<std::uint64_t>(std::llround(s.audioTime * kSampleRate));
    if (target > s.mixed) {
        s.mixHeadless(target - s.mixed);
    }
}

void Engine::deliverCallbacks() {
    Impl& s = *impl_;
    s.flushOverflow();
    s.drainNotices();
    std::vector<PendingCallback> due;
    // The list is swapped out because a callback may post events, which adds to pending. Those
    // additions wait for the next call.
    due.swap(s.pending);
    for (PendingCallback& p : due) {
        // Copied: the callback may cancel itself or post again.
        Callback callback = p.record->callback;
        if (!callback) {
            continue;
        }
        // An exception from one callback is logged and the remaining ones still run.
        try {
            callback(p.info);
        } catch (const std::exception& e) {
            s.log.error("Audio: a callback of \"" + p.record->eventName + "\" failed: " + e.what());
        } catch (...) {
            s.log.error("Audio: a callback of \"" + p.record->eventName + "\" failed");
        }
    }
}

// Clears the callback of each post with this cookie, both those still playing and those that have
// ended with a notification queued. The sounds play on, and their ends are still recorded.
void Engine::cancelCallbacks(std::uint64_t cookie) {
    Impl& s = *impl_;
    for (auto& [id, rec] : s.posts) {
        if (rec->cookie == cookie) {
            rec->callback = nullptr;
        }
    }
    for (PendingCallback& p : s.pending) {
        if (p.info.cookie == cookie) {
            p.record->callback = nullptr;
        }
    }
}

// [SECTION] Observation: clock, capture log, bus gains
double Engine::time() const {
    return impl_->clock;
}

std::uint64_t Engine::mixedFrames() const {
    // The device's counter starts from the headless count, so the number does not fall back when
    // the source changes.
    return impl_->device.active() ? impl_->device.mixedFrames() : impl_->mixed;
}

const std::deque<CaptureEntry>& Engine::captureLog() const {
    // This is the live log, not a copy: later calls add entries to it and may drop the oldest
    // ones.
    return impl_->capture;
}

void Engine::clearCaptureLog() {
    impl_->capture.clear();
}

float Engine::busGain(std::string_view bus) const {
    auto b = busFromName(bus);
    // A linear gain, not decibels: 1 is full level. An unknown bus name gives 0, the same as a
    // silent bus.
    return b ? impl_->busGains[static_cast<std::size_t>(*b)] : 0.0f;
}

void Engine::setMixTap(MixTap tap) {
    // The tap is called from mixHeadless(), so it sees no sound that the device thread mixes. An
    // empty tap turns it off.
    impl_->tap = std::move(tap);
}

} // namespace audio

#pragma once

#include "audio/types.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace audio {

struct EngineConfig {
    // Device: the SDL audio device plays on its own thread once it has opened in the background
    // (falls back to Headless when no device opens). Headless: nothing plays; advance() mixes
    // exactly the time it is given.
    enum class Mode { Device, Headless };
    Mode mode = Mode::Headless;
    // Headless only: everything mixed is written to this WAV file (32-bit float, 48 kHz stereo).
    std::filesystem::path capturePath;
    // Frames per SDL device buffer.
    int deviceBufferFrames = 1024;
    // Most recent capture-log entries kept.
    std::size_t captureLogCapacity = 16384;
    // Seed of the random containers, so runs can be repeated.
    std::uint32_t randomSeed = 0x5eed;
    LogSink logSink; // empty: lines go to stderr
};

// The interactive-audio engine. Every call is made on the application's main thread.
//
// Each frame the application calls, after its updates:
//     engine.advance(frameSeconds);   // moves the clock; headless, mixes that much audio
//     engine.deliverCallbacks();      // marker and end-of-event callbacks are invoked here
//
// Nothing throws; failures are written to the log sink and the call does nothing.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setLogSink(LogSink sink);
    // Device mode opens the sound card in the background; advance() takes it when it is there,
    // mixing on the application's clock until then.
    bool deviceActive() const; // true when the sound card is playing
    // Waits until the device opening has ended; true when the card now plays.
    bool waitForDevice();
    // Device callbacks that found fewer mixed frames than they needed (filled with silence).
    std::uint64_t deviceUnderruns() const;

    // --- content -------------------------------------------------------------------------------
    // Base paths are searched newest first for packages and loose banks.
    void addBasePath(const std::filesystem::path& path);
    // Reads a file package (zip of banks and Ogg Vorbis media) found through the base paths.
    bool loadFilePackage(std::string_view fileName);
    // Starts reading and checking a package file on a worker thread (before any engine exists,
    // say while a window opens); the next loadFilePackage that finds this same, unchanged file
    // takes the result instead of reading it again, and refuses a damaged one as it would have.
    static void readPackageAhead(const std::filesystem::path& file);
    // Banks are found in the loaded packages, then as loose files through the base paths. Loading a
    // loaded bank and unloading one that is not loaded succeed quietly. Unloading stops its sounds.
    bool loadBank(std::string_view bankName);
    void unloadBank(std::string_view bankName);
    bool isBankLoaded(std::string_view bankName) const;

    // --- objects -------------------------------------------------------------------------------
    // Objects are registered when they first post; registering again only renames.
    void registerObject(ObjectId object, std::string_view name);
    // Stops the object's sounds and drops its callbacks, queued or to come.
    void unregisterObject(ObjectId object);
    void setDefaultListener(ObjectId object);
    ObjectId defaultListener() const;

    // --- playing -------------------------------------------------------------------------------
    // Returns the playing id, or 0 (with a log line) when the event is unknown.
    PlayingId postEvent(std::string_view eventName, ObjectId object, std::string_view objectName = {},
                        std::uint32_t callbackFlags = kCallbackNone, Callback callback = {},
                        std::uint64_t cookie = 0);
    PlayingId postEvent(EventId eventId, ObjectId object, std::string_view objectName = {},
                        std::uint32_t callbackFlags = kCallbackNone, Callback callback = {},
                        std::uint64_t cookie = 0);
    void stopPlaying(PlayingId playingId, int fadeMs);
    bool isPlaying(PlayingId playingId) const;

    void setSwitch(std::string_view group, std::string_view state, ObjectId object);
    void setParameter(std::string_view name, float value);
    float parameter(std::string_view name) const; // last value set, else the bank's default, else 0

    // While suspended nothing is mixed and no time passes for the sounds.
    void suspend();
    void wakeUp();
    bool suspended() const;

    // --- per frame -----------------------------------------------------------------------------
    void advance(double seconds);
    void deliverCallbacks();
    // Drops every queued and future callback of posts made with this cookie.
    void cancelCallbacks(std::uint64_t cookie);

    // --- observation ---------------------------------------------------------------------------
    double time() const;
    std::uint64_t mixedFrames() const;
    const std::deque<CaptureEntry>& captureLog() const;
    void clearCaptureLog();
    // Linear gain of a bus ("master", "music", "ambience", "voice", "effects") as last set.
    float busGain(std::string_view bus) const;
    // Headless: sees every block mixed (interleaved stereo), for tests and tools.
    using MixTap = std::function<void(const float* interleaved, std::size_t frames)>;
    void setMixTap(MixTap tap);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace audio

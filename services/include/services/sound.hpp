#pragma once
// The audio engine as the scenes use it: events posted on scene objects, switches per object,
// global parameters, banks and packages. Install once; every call is then made on the main thread.
//
// Once installed, each frame (after the updates) the audio engine advances by the frame time and
// delivers its marker and end-of-event callbacks; a callback whose object is gone is dropped. When
// a scene object is destroyed its sounds stop. Without an installed engine every call does nothing
// and answers 0, so scenes run in tests that do not listen.
//
//   audio::Engine sound(config);                          // config.logSink = Sound::logSink()
//   services::SoundInstallation installed(app, sound);    // declared after both: it goes first

#include "audio/engine.hpp"
#include "engine/application.hpp"
#include "engine/scene_object.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace services {

using audio::PlayingId;

class Sound {
public:
    // Connects the engine to the frame and to object destruction; uninstall (or the end of a
    // SoundInstallation) removes both connections, so neither outlives the engine.
    static void install(engine::Application& application, audio::Engine& audioEngine);
    static void uninstall();
    static audio::Engine* engine();
    // Audio messages into the debug log; give it to the engine's config so that what it says while
    // starting is kept too.
    static audio::LogSink logSink();

    static audio::ObjectId objectId(const engine::SceneObject& object);

    static PlayingId postEvent(std::string_view eventName, engine::SceneObject& on);
    static PlayingId postEvent(std::uint32_t eventId, engine::SceneObject& on);
    // The callback is called on the main thread, only while `on` still exists.
    static PlayingId postEvent(std::string_view eventName, engine::SceneObject& on,
                               std::uint32_t callbackFlags,
                               std::function<void(const audio::CallbackInfo&)> callback);
    static void stopPlaying(PlayingId playingId, int fadeMs = 100);
    static void setSwitch(std::string_view group, std::string_view state, engine::SceneObject& on);
    static void setParameter(std::string_view parameter, float value);
    static void setDefaultListener(engine::SceneObject& listener);
    static void suspend();
    static void wakeUp();

    static void addBasePath(const std::filesystem::path& path);
    static bool loadFilePackage(std::string_view fileName);
    static bool loadBank(std::string_view bankName);
    static void unloadBank(std::string_view bankName);
};

// Installed for as long as it lives.
class SoundInstallation {
public:
    SoundInstallation(engine::Application& application, audio::Engine& audioEngine) {
        Sound::install(application, audioEngine);
    }
    ~SoundInstallation() { Sound::uninstall(); }
    SoundInstallation(const SoundInstallation&) = delete;
    SoundInstallation& operator=(const SoundInstallation&) = delete;
};

} // namespace services

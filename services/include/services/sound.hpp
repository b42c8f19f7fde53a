#pragma once
// The audio engine as the scenes use it: events posted on scene objects, switches per object,
// global parameters, banks and packages. Install once; every call is then made on the main thread.
//
// Once installed, each frame (after the updates) the audio engine advances by the frame time and
// delivers its marker and end-of-event callbacks; a callback whose object is gone is dropped. When
// a scene object is destroyed its sounds stop. Without an installed engine every call does nothing
// and answers 0, so scenes run in tests that do not listen.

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
    static void install(engine::Application& application, audio::Engine& audioEngine);
    static void uninstall();
    static audio::Engine* engine();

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

} // namespace services

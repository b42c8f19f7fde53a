/*
 * Gives game code static calls into one audio engine that is installed at run time and owned
 * elsewhere. install hooks the engine to the application's frames and to the destruction of scene
 * objects; each call then looks up the current engine and forwards to it. With no engine
 * installed, calls have no effect and return 0, false or null where they return something. Scene
 * objects are known to the engine by an id computed from their handle.
 */
#include "services/sound.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace services {
namespace {

// The hooks capture the engine by reference and nothing here owns it, so uninstall must run before
// the engine is destroyed.
struct SoundState {
    audio::Engine* engine = nullptr;
    engine::ScopedSubscription frame;
    engine::ScopedSubscription destruction;
};

SoundState& state() {
    static SoundState s;
    return s;
}

// Called before each use of an object, so callers have no registration step of their own; the same
// object is therefore registered repeatedly under the same id.
void ensureRegistered(audio::Engine& e, const engine::SceneObject& o) {
    e.registerObject(Sound::objectId(o), o.name());
}

engine::LogLevel toEngineLevel(audio::LogLevel level) {
    switch (level) {
    case audio::LogLevel::Warning:
        return engine::LogLevel::Warning;
    case audio::LogLevel::Error:
        return engine::LogLevel::Error;
    // Debug would also land here as Info, but logSink drops it beforehand.
    default:
        return engine::LogLevel::Info;
    }
}

} // namespace

audio::LogSink Sound::logSink() {
    return [](audio::LogLevel level, std::string_view text) {
        if (level != audio::LogLevel::Debug) {
            engine::Log::write(toEngineLevel(level), text);
        }
    };
}

void Sound::install(engine::Application& application, audio::Engine& audioEngine) {
    // Releases the hooks of an earlier install first; otherwise a second install could leave the
    // old engine's hooks in place while the new ones are added.
    uninstall();
    auto& s = state();
    s.engine = &audioEngine;
    audioEngine.setLogSink(logSink());
    s.frame = application.addHook(engine::FrameStage::AfterUpdates, [&audioEngine](float dt) {
        audioEngine.advance(dt);
        audioEngine.deliverCallbacks();
    });
    // Computes the same id that registration used, while the object's handle can still be read.
    s.destruction = application.world().addDestroyListener(
        [&audioEngine](engine::SceneObject& o) { audioEngine.unregisterObject(objectId(o)); });
}

void Sound::uninstall() {
    auto& s = state();
    // The log sink given to the engine is not taken back; it captures nothing and so does not
    // depend on this state.
    s.frame.reset();
    s.destruction.reset();
    s.engine = nullptr;
}

audio::Engine* Sound::engine() {
    return state().engine;
}

audio::ObjectId Sound::objectId(const engine::SceneObject& object) {
    const auto id = object.handleId();
    // The generation fills the bits above the low 32 and the index the low ones: generation 2 with
    // index 5 gives 2 * 4294967296 + 5 = 8589934597. An index used again under a new generation
    // thus gets a different id. The cast comes first so that the shift is done at the width of
    // ObjectId.
    return (static_cast<audio::ObjectId>(id.generation) << 32) | id.index;
}

PlayingId Sound::postEvent(std::string_view eventName, engine::SceneObject& on) {
    auto* e = engine();
    if (!e) {
        return 0;
    }
    ensureRegistered(*e, on);
    return e->postEvent(eventName, objectId(on), on.name());
}

PlayingId Sound::postEvent(std::uint32_t eventId, engine::SceneObject& on) {
    auto* e = engine();
    if (!e) {
        return 0;
    }
    ensureRegistered(*e, on);
    return e->postEvent(static_cast<audio::EventId>(eventId), objectId(on), on.name());
}

PlayingId Sound::postEvent(std::string_view eventName, engine::SceneObject& on, std::uint32_t callbackFlags,
                           std::function<void(const audio::CallbackInfo&)> callback) {
    auto* e = engine();
    if (!e) {
        return 0;
    }
    ensureRegistered(*e, on);
    // The callback may arrive after the object is gone, so the lambda keeps a handle instead of
    // the reference and drops the callback when the handle no longer resolves.
    engine::Handle<engine::SceneObject> receiver(on);
    return e->postEvent(eventName, objectId(on), on.name(), callbackFlags,
                        [receiver, callback = std::move(callback)](const audio::CallbackInfo& info) {
                            if (receiver && callback) {
                                callback(info);
                            }
                        });
}

void Sound::stopPlaying(PlayingId playingId, int fadeMs) {
    // 0 is what postEvent returns without an engine, so its result can be passed here unchecked.
    if (auto* e = engine(); e && playingId != 0) {
        e->stopPlaying(playingId, fadeMs);
    }
}

// The parameter hides the state() function in this body; the engine is reached through engine().
void Sound::setSwitch(std::string_view group, std::string_view state, engine::SceneObject& on) {
    if (auto* e = engine()) {
        ensureRegistered(*e, on);
        e->setSwitch(group, state, objectId(on));
    }
}

void Sound::setParameter(std::string_view parameter, float value) {
    if (auto* e = engine()) {
        e->setParameter(parameter, value);
    }
}

void Sound::setDefaultListener(engine::SceneObject& listener) {
    if (auto* e = engine()) {
        ensureRegistered(*e, listener);
        e->setDefaultListener(objectId(listener));
    }
}

void Sound::suspend() {
    if (auto* e = engine()) {
        e->suspend();
    }
}

void Sound::wakeUp() {
    if (auto* e = engine()) {
        e->wakeUp();
    }
}

void Sound::addBasePath(const std::filesystem::path& path) {
    // A path added before install is lost, not remembered for later.
    if (auto* e = engine()) {
        e->addBasePath(path);
    }
}

bool Sound::loadFilePackage(std::string_view fileName) {
    auto* e = engine();
    // False means either that no engine is installed or that the engine did not load the package.
    return e && e->loadFilePackage(fileName);
}

bool Sound::loadBank(std::string_view bankName) {
    auto* e = engine();
    return e && e->loadBank(bankName);
}

void Sound::unloadBank(std::string_view bankName) {
    if (auto* e = engine()) {
        e->unloadBank(bankName);
    }
}

} // namespace services

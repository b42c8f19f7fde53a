#include "shell/sound_listener.hpp"

#include "services/sound.hpp"

namespace shell {

SoundListener* SoundListener::Instance() {
    if (_Instance) {
        return _Instance.get();
    }
    auto* world = engine::World::current();
    if (!world) {
        return nullptr;
    }
    auto& holder = world->createObject(std::string(SoundListenerObjectName));
    world->markPersistent(holder);
    auto& listener = holder.addComponent<SoundListener>();
    _Instance = engine::Handle<SoundListener>(listener);
    // Our audio engine has no environments to be aware of; the listener is all it needs.
    services::Sound::setDefaultListener(holder);
    return &listener;
}

} // namespace shell

#pragma once
// The one audio listener of the application: made on first access on a persistent object
// "SoundListener", and the default listener of every posted sound from then on.

#include "engine/engine.hpp"

#include <string_view>

namespace shell {

inline constexpr std::string_view SoundListenerObjectName = "SoundListener";

class SoundListener : public engine::Component {
public:
    // Null only when no world exists.
    static SoundListener* Instance();
    void Init() {}

private:
    static inline engine::Handle<SoundListener> _Instance;
};

} // namespace shell

#pragma once
// The click sound of a button: posts its event on its own object, without checking the name.

#include "engine/engine.hpp"

#include <string>

namespace shell {

class SoundEventSender : public engine::Component {
public:
    std::string m_EventName;

    void SendSoundEvent();

    static void reflect(engine::TypeBuilder<SoundEventSender>& t) {
        t.field("m_EventName", &SoundEventSender::m_EventName)
            .operation("SendSoundEvent", &SoundEventSender::SendSoundEvent);
    }
};

} // namespace shell

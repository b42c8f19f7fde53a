/*
 * Posts the configured event name on the component's own scene object.
 */
#include "shell/sound_event_sender.hpp"

#include "services/sound.hpp"

namespace shell {

void SoundEventSender::SendSoundEvent() {
    services::Sound::postEvent(m_EventName, object());
}

} // namespace shell

/*
 * Posts one sound event when the component starts and another when it is destroyed; an empty name
 * posts nothing.
 */
#include "map/map_ambience.hpp"

#include "services/sound.hpp"

namespace map {

void MapAmbience::start() {
    if (!m_playEventName.empty()) {
        services::Sound::postEvent(m_playEventName, object());
    }
}

void MapAmbience::onDestroy() {
    if (!m_stopEventName.empty()) {
        services::Sound::postEvent(m_stopEventName, object());
    }
}

} // namespace map

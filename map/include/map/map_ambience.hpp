#pragma once
// The ambience of a map: posted on its own object when the map starts, stopped when it closes.

#include "engine/engine.hpp"

#include <string>

namespace map {

class MapAmbience : public engine::Component {
public:
    std::string m_playEventName;
    std::string m_stopEventName;

    static void reflect(engine::TypeBuilder<MapAmbience>& t) {
        t.field("m_playEventName", &MapAmbience::m_playEventName)
            .field("m_stopEventName", &MapAmbience::m_stopEventName);
    }

protected:
    void start() override;
    void onDestroy() override;
};

} // namespace map

#pragma once
// A scene object that opens the first travel's map when touched: the first finger's press is cast
// from the main camera and must hit this object's collider first, within 100 units.

#include "engine/engine.hpp"

namespace mechanisms {

class ObjectTouchedScript : public engine::Component {
public:
    static constexpr float TouchDistance = 100;

    void update() override;

private:
    bool touchedAt(engine::Vec2 screenPoint) const;
    void openMap();

    bool requested_ = false; // one request per visit, however many taps follow
};

} // namespace mechanisms

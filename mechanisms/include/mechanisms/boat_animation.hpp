#pragma once
// The marker of the selected step on a map: of the seven boats only the selected step's shows.

#include "engine/engine.hpp"

#include <array>

namespace mechanisms {

class BoatAnimation : public engine::Component {
public:
    std::array<engine::Handle<engine::SceneObject>, 7> Boat{}; // one per step; empty slots allowed

    void update() override;

    static void reflect(engine::TypeBuilder<BoatAnimation>& t) { t.field("Boat", &BoatAnimation::Boat); }

protected:
    void start() override;

private:
    void showSelected();
};

} // namespace mechanisms

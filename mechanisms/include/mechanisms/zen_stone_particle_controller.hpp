#pragma once
// The sparkles of a home-scene travel stone: shown only while the travel still has a step never
// played. Hidden (scale zero, its particle systems stopped and emptied) at scene start; the menu
// canvas calls Show() afterwards, so this component starts before ordinary ones.

#include "engine/engine.hpp"

namespace mechanisms {

class ZenStoneParticleController : public engine::Component {
public:
    static constexpr int StartOrder = -100; // starts (hides) before the menu canvas shows it

    int m_travelIndex = 0;

    void Show();
    void Hide();

    static void reflect(engine::TypeBuilder<ZenStoneParticleController>& t) {
        t.field("m_travelIndex", &ZenStoneParticleController::m_travelIndex)
            .operation("Show", &ZenStoneParticleController::Show)
            .operation("Hide", &ZenStoneParticleController::Hide)
            .executionOrder(StartOrder);
    }

protected:
    void awake() override;
    void start() override;

private:
    engine::Vec3 m_startScale = engine::Vec3::one();
};

// Whether any step 0 to 6 of the travel was never played.
bool TravelHasUnplayedStep(int travelIndex);

} // namespace mechanisms

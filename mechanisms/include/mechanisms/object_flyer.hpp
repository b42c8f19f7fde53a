#pragma once
// A user-interface element that floats: its anchored position swings on two sines around where it
// was placed.

#include "engine/engine.hpp"

namespace mechanisms {

class ObjectFlyer : public engine::Component {
public:
    float m_xPhase = 0;
    float m_yPhase = 0;
    float m_xAmplitude = 1;
    float m_yAmplitude = 1;
    float m_xSpeed = 1;
    float m_ySpeed = 1;

    void update() override;

    static void reflect(engine::TypeBuilder<ObjectFlyer>& t) {
        t.field("m_xPhase", &ObjectFlyer::m_xPhase)
            .field("m_yPhase", &ObjectFlyer::m_yPhase)
            .field("m_xAmplitude", &ObjectFlyer::m_xAmplitude)
            .field("m_yAmplitude", &ObjectFlyer::m_yAmplitude)
            .field("m_xSpeed", &ObjectFlyer::m_xSpeed)
            .field("m_ySpeed", &ObjectFlyer::m_ySpeed);
    }

protected:
    void start() override;

private:
    engine::Vec2 m_startSposition{};
};

} // namespace mechanisms

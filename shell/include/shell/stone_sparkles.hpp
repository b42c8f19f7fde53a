#pragma once
// Soft motes of light rising around a home-scene travel stone, drawn with the interface (the
// landscape is a picture of the interface, which world-space particles would sit behind). Each mote
// rises from its own place on a ring and fades in and out over its period; the object's scale hides
// them all (the stone's particle controller scales it to zero), and its colour's alpha fades them
// with the menu.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

namespace shell {

class StoneSparkles : public engine::Graphic {
public:
    int m_count = 7;
    float m_radius = 95;   // canvas units around the centre
    float m_rise = 120;    // canvas units a mote rises over its period
    float m_period = 3.2f; // seconds
    float m_size = 28;     // canvas units at birth
    float m_peakAlpha = 0.85f;

    StoneSparkles();
    void draw(engine::UiPainter& painter) override;

    static void reflect(engine::TypeBuilder<StoneSparkles>& t) {
        reflectGraphic(t);
        t.field("m_count", &StoneSparkles::m_count)
            .field("m_radius", &StoneSparkles::m_radius)
            .field("m_rise", &StoneSparkles::m_rise)
            .field("m_period", &StoneSparkles::m_period)
            .field("m_size", &StoneSparkles::m_size)
            .field("m_peakAlpha", &StoneSparkles::m_peakAlpha);
    }

private:
    engine::TexturePtr sprite_;
};

} // namespace shell

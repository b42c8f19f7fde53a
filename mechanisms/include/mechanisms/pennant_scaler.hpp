#pragma once
// A pennant sized to the screen's shape: wider screens get a larger pennant.

#include "engine/engine.hpp"

namespace mechanisms {

class PennantScaler : public engine::Component {
public:
    float m_ipadSize = 0.7f;

    void update() override;

    static void reflect(engine::TypeBuilder<PennantScaler>& t) {
        t.field("m_ipadSize", &PennantScaler::m_ipadSize);
    }
};

// The pennant's scale on a screen of this size.
float PennantScale(float ipadSize, int screenWidth, int screenHeight);

} // namespace mechanisms

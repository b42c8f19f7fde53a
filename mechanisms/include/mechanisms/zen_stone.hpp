#pragma once
// A home-scene travel stone: while selected it breathes between 90 % and 100 % brightness;
// unselected it is drawn in its own colours (opaque white tint).

#include "engine/engine.hpp"

namespace mechanisms {

class ZenStone : public engine::Component {
public:
    void StartSelected();
    void StopSelected();
    bool isSelected() const { return m_isSelected; }

    void update() override;

    static void reflect(engine::TypeBuilder<ZenStone>& t) {
        t.operation("StartSelected", &ZenStone::StartSelected)
            .operation("StopSelected", &ZenStone::StopSelected);
    }

private:
    void tint(engine::Color color) const;

    bool m_isSelected = false;
};

} // namespace mechanisms

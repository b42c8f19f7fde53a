#pragma once
// A play button that breathes: its scale swings gently around its rest scale.

#include "engine/engine.hpp"

namespace map {

class PlayBtnAnimation : public engine::Component {
public:
    engine::Handle<engine::SceneObject> m_playBtn;
    float m_startScale = 1;

    void update() override;

    static void reflect(engine::TypeBuilder<PlayBtnAnimation>& t) {
        t.field("m_playBtn", &PlayBtnAnimation::m_playBtn)
            .field("m_startScale", &PlayBtnAnimation::m_startScale);
    }
};

} // namespace map

#pragma once
// The constants every screen fade and path animation uses. One instance, made on first use.

#include "engine/ease.hpp"

namespace shell {

class PresentationManager {
public:
    static PresentationManager& Instance();
    void init() { m_isInit = true; }

    const float m_screenFadeDuration = 0.15f;
    const float m_pathApparitionDuration = 1.5f;
    const engine::Ease m_sceenFaceEase = engine::Ease::InFlash;
    bool m_isInit = false;

private:
    PresentationManager() = default;
};

} // namespace shell

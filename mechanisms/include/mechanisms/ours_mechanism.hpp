#pragma once
// The bear spirit of the seventh travel's map: a circle of seven marks around the sleeping bear,
// lit step by step; the bear awakens once all seven steps have been played.

#include "mechanisms/rune_circle_mechanism.hpp"

namespace mechanisms {

class OursMechanism : public RuneCircleMechanism {
public:
    static constexpr int Travel = 6;

    OursMechanism();

    void showAndHideoursWithOursBtn() { OnButtonTapped(); }
    void showAndHideOurs() { ShowAndHide(); }
    void showOurs() { ShowCircleAndButton(); }
    void hideOurs() { HideCircleAndButton(); }
    void showOursHoldingBtn() { ShowUnlockedPicture(); }
    void StopOursActivationMagique() { StopActivation(); }
    void popOurs(int oursIndex) { popRune(oursIndex); }

    static void reflect(engine::TypeBuilder<OursMechanism>& t) {
        reflectCommon(t);
        t.field("m_oursCircle", &OursMechanism::m_circle)
            .field("m_oursBtn", &OursMechanism::m_button)
            .field("m_ours_LockImage", &OursMechanism::m_lockedImage)
            .field("m_ours_UnlockImage", &OursMechanism::m_unlockedImage)
            .operation("showAndHideoursWithOursBtn", &OursMechanism::showAndHideoursWithOursBtn)
            .operation("showOurs", &OursMechanism::showOurs)
            .operation("hideOurs", &OursMechanism::hideOurs)
            .operation("showOursHoldingBtn", &OursMechanism::showOursHoldingBtn)
            .operation("StopOursActivationMagique", &OursMechanism::StopOursActivationMagique)
            .operation("popOurs", &OursMechanism::popOurs);
    }
};

} // namespace mechanisms

#pragma once
// The sword in the stone of the fourth travel's map: a circle of seven runes around the sword,
// lit step by step; the sword is drawn from its stone once all seven steps have been played.

#include "mechanisms/rune_circle_mechanism.hpp"

namespace mechanisms {

class ExcaliburMechanism : public RuneCircleMechanism {
public:
    static constexpr int Travel = 3;

    ExcaliburMechanism();

    void showAndHideExcaliburWithExcaliburBtn() { OnButtonTapped(); }
    void showAndHideExcalibur() { ShowAndHide(); }
    void showExcalibur() { ShowCircleAndButton(); }
    void hideExcalibur() { HideCircleAndButton(); }
    void showExcaliburHoldingBtn() { ShowUnlockedPicture(); }
    void StopExcaliburActivationMagique() { StopActivation(); }

    static void reflect(engine::TypeBuilder<ExcaliburMechanism>& t) {
        reflectCommon(t);
        t.field("m_runesCircle", &ExcaliburMechanism::m_circle)
            .field("m_excaliburBtn", &ExcaliburMechanism::m_button)
            .field("m_excaliburImage", &ExcaliburMechanism::m_lockedImage)
            .field("m_excaliburHoldingImage", &ExcaliburMechanism::m_unlockedImage)
            .operation("showAndHideExcaliburWithExcaliburBtn",
                       &ExcaliburMechanism::showAndHideExcaliburWithExcaliburBtn)
            .operation("showExcalibur", &ExcaliburMechanism::showExcalibur)
            .operation("hideExcalibur", &ExcaliburMechanism::hideExcalibur)
            .operation("showExcaliburHoldingBtn", &ExcaliburMechanism::showExcaliburHoldingBtn)
            .operation("StopExcaliburActivationMagique", &ExcaliburMechanism::StopExcaliburActivationMagique);
    }
};

} // namespace mechanisms

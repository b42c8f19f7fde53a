#pragma once
// The product title's three letters: the outer two move apart while all three fade in.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

namespace map {

class TitleAnimation : public engine::Component {
public:
    static constexpr float LetterOffset = 205; // local x of the outer letters at the end
    static constexpr float Duration = 4;       // seconds

    engine::Handle<engine::Graphic> m_firstLetter;
    engine::Handle<engine::Graphic> m_middleLetter;
    engine::Handle<engine::Graphic> m_lastLetter;

    void StartAnimation();

    static void reflect(engine::TypeBuilder<TitleAnimation>& t) {
        t.field("m_firstLetter", &TitleAnimation::m_firstLetter)
            .field("m_middleLetter", &TitleAnimation::m_middleLetter)
            .field("m_lastLetter", &TitleAnimation::m_lastLetter)
            .operation("StartAnimation", &TitleAnimation::StartAnimation);
    }
};

} // namespace map

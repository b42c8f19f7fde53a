/*
 * Moves the first and last title letters to mirrored x positions while all three letters fade to
 * full opacity, every tween lasting Duration.
 */
#include "map/title_animation.hpp"

namespace map {

namespace {

void moveToLocalX(engine::Graphic* letter, float x) {
    if (!letter) {
        return;
    }
    engine::SceneObject& object = letter->object();
    // Starts from the current position so y and z stay unchanged.
    engine::Vec3 to = object.transform().localPosition;
    to.x = x;
    engine::tween::moveLocal(object, to, TitleAnimation::Duration);
}

void fadeIn(engine::Graphic* letter) {
    if (letter) {
        engine::tween::fade(*letter, 1, TitleAnimation::Duration);
    }
}

} // namespace

void TitleAnimation::StartAnimation() {
    moveToLocalX(m_firstLetter.get(), -LetterOffset);
    moveToLocalX(m_lastLetter.get(), LetterOffset);
    fadeIn(m_firstLetter.get());
    fadeIn(m_middleLetter.get());
    fadeIn(m_lastLetter.get());
}

} // namespace map

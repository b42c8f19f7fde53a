/*
 * Turns touches into left and right flip events. A touch that begins stores its time and position,
 * and the end of a touch is measured against them; all fingers share this one record, so the
 * latest to begin replaces the earlier.
 */
#include "shell/swipe_detection.hpp"

#include <cmath>

namespace shell {

void SwipeDetection::update() {
    for (const engine::Touch& touch : engine::Input::touches()) {
        switch (touch.phase) {
        case engine::TouchPhase::Began:
            isSwipe = true;
            fingerStartTime = static_cast<float>(engine::Time::time());
            fingerStartPos = touch.position;
            break;
        case engine::TouchPhase::Canceled:
            isSwipe = false;
            break;
        case engine::TouchPhase::Ended:
            strokeEnded(touch.position);
            break;
        default:
            break;
        }
    }
}

void SwipeDetection::strokeEnded(engine::Vec2 endPosition) {
    const float elapsed = static_cast<float>(engine::Time::time()) - fingerStartTime;
    const engine::Vec2 move = endPosition - fingerStartPos;
    // A stroke exactly at the time limit or exactly at the minimum distance is dropped.
    if (!isSwipe || elapsed >= maxSwipeTime || move.length() <= minSwipeDist) {
        return;
    }
    // A move of (30, 20) goes on to the events; (20, 20) does not.
    if (std::fabs(move.x) <= std::fabs(move.y)) {
        return; // not mostly horizontal
    }
    if (move.x > 0) {
        m_flipLeftEvent.invoke();
    } else {
        m_flipRightEvent.invoke();
    }
}

} // namespace shell

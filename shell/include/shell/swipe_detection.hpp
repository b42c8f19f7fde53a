#pragma once
// Turns a quick horizontal stroke into a page flip: a stroke to the right flips left (the previous
// page comes in), a stroke to the left flips right. A stroke counts when it is longer than
// minSwipeDist window pixels, shorter than maxSwipeTime seconds and more horizontal than vertical.

#include "engine/engine.hpp"

namespace shell {

class SwipeDetection : public engine::Component {
public:
    float fingerStartTime = 0; // game seconds
    engine::Vec2 fingerStartPos{};
    bool isSwipe = false;
    float minSwipeDist = 50;   // pixels
    float maxSwipeTime = 0.5f; // seconds
    engine::ScriptEvent m_flipLeftEvent;
    engine::ScriptEvent m_flipRightEvent;

    void update() override;

    static void reflect(engine::TypeBuilder<SwipeDetection>& t) {
        t.field("fingerStartTime", &SwipeDetection::fingerStartTime)
            .field("fingerStartPos", &SwipeDetection::fingerStartPos)
            .field("isSwipe", &SwipeDetection::isSwipe)
            .field("minSwipeDist", &SwipeDetection::minSwipeDist)
            .field("maxSwipeTime", &SwipeDetection::maxSwipeTime)
            .field("m_flipLeftEvent", &SwipeDetection::m_flipLeftEvent)
            .field("m_flipRightEvent", &SwipeDetection::m_flipRightEvent);
    }

private:
    void strokeEnded(engine::Vec2 endPosition);
};

} // namespace shell

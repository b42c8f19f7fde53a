/*
 * Moves its object with the W, A, S and D keys within fixed bounds, at a speed scaled by the frame
 * time. The two axes are handled apart, so diagonal movement works.
 */
#include "mechanisms/camera_controller.hpp"

#include <SDL_keycode.h>
#include <algorithm>

namespace mechanisms {

namespace {

// Moves a coordinate towards a bound without jumping when it was placed beyond it.
float moveTowards(float value, float step, float bound) {
    // From 7.8, a step of 0.5 towards 8 stops at 8; from 9 it stays at 9.
    if (step > 0) {
        return value < bound ? std::min(value + step, bound) : value;
    }
    return value > bound ? std::max(value + step, bound) : value;
}

} // namespace

void CameraController::start() {
    engine::Platform::setTargetFrameRate(60);
}

void CameraController::update() {
    using engine::Input;
    const float step = m_cameraSpeed * engine::Time::deltaTime();
    engine::Vec3& p = object().transform().localPosition;
    // With both keys of an axis held, W wins over S and A over D.
    if (Input::getKey(SDLK_w)) {
        p.y = moveTowards(p.y, step, MaxY);
    } else if (Input::getKey(SDLK_s)) {
        p.y = moveTowards(p.y, -step, MinY);
    }
    if (Input::getKey(SDLK_a)) {
        p.x = moveTowards(p.x, -step, MinX);
    } else if (Input::getKey(SDLK_d)) {
        p.x = moveTowards(p.x, step, MaxX);
    }
}

} // namespace mechanisms

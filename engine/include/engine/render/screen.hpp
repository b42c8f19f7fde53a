#pragma once
// The size of what is drawn on: the window's drawable area in pixels (or the off-screen surface).
// Set by the display each frame; 540 x 960 until a display exists.

namespace engine {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    // Drawable pixels per window point (2 on a high-density screen).
    static float pixelDensity() { return density_; }

    static void set(int width, int height, float density = 1) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        density_ = density > 0 ? density : 1;
    }

private:
    static inline int width_ = 540;
    static inline int height_ = 960;
    static inline float density_ = 1;
};

} // namespace engine

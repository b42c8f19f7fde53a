#pragma once
// Frame time as the scenes read it. Written only by the application loop.

#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime() { return delta_; }                // seconds of this frame (game time)
    static double time() { return time_; }                     // game seconds since start-up
    static double realtimeSinceStartup() { return realtime_; } // wall (or virtual) seconds since start-up
    static std::uint64_t frameCount() { return frames_; }
    static int targetFrameRate() { return targetFrameRate_; }
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // For the application loop and the test harness.
    static void beginFrame(float delta, double realtime) {
        delta_ = delta;
        time_ += delta;
        realtime_ = realtime;
        ++frames_;
    }
    static void reset() {
        delta_ = 0;
        time_ = 0;
        realtime_ = 0;
        frames_ = 0;
        targetFrameRate_ = 60;
    }

private:
    static inline float delta_ = 0;
    static inline double time_ = 0;
    static inline double realtime_ = 0;
    static inline std::uint64_t frames_ = 0;
    static inline int targetFrameRate_ = 60;
};

} // namespace engine

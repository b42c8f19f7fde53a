#pragma once
// Touches and keys as the scenes read them each frame. The platform layer (or the test harness)
// feeds raw events; beginFrame() turns them into this frame's state. The mouse acts as touch 0.
// Positions are in window pixels from the bottom-left corner.

#include "engine/math.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static int touchCount() { return static_cast<int>(state().touches.size()); }
    static const Touch& getTouch(int index) { return state().touches[static_cast<std::size_t>(index)]; }
    static const std::vector<Touch>& touches() { return state().touches; }

    // Keys use SDL key codes.
    static bool getKey(std::int32_t key);
    static bool getKeyDown(std::int32_t key);
    static bool getKeyUp(std::int32_t key);
    static const std::vector<std::int32_t>& textTyped() { return state().text; }

    // Feeding, between frames.
    static void touchDown(int fingerId, Vec2 position);
    static void touchMove(int fingerId, Vec2 position);
    static void touchUp(int fingerId, Vec2 position);
    static void touchCancel(int fingerId);
    static void keyDown(std::int32_t key);
    static void keyUp(std::int32_t key);
    static void typeText(std::int32_t codepoint);
    static void typeUtf8(std::string_view text); // each code point typed; malformed bytes dropped

    // Applies what arrived since the last frame; called once at the start of each frame.
    static void beginFrame();
    static void reset();

private:
    enum class EventKind { Down, Move, Up, Cancel, KeyDown, KeyUp, Text };
    struct Event {
        EventKind kind;
        int id;
        Vec2 position;
    };
    struct State {
        std::vector<Touch> touches;
        std::vector<Event> queue;
        std::vector<std::int32_t> held, pressed, released, text;
    };
    static State& state();
    static Touch* findTouch(int fingerId);
};

} // namespace engine

#pragma once
// Pointer events for the user interface. Each frame, every touch (the mouse is touch 0) is tested
// against the graphics in reverse drawing order; the topmost graphic that accepts presses
// (raycastTarget, active, inside any clipping viewport) is hit, and the press goes to the first
// component on it or above it that handles presses. Then:
//   press        -> onPointerDown on that handler
//   release      -> onPointerUp on it; onPointerClick when released over the same handler
//   moving       -> the first handler of drags above the hit begins a drag after a few pixels
//                   (at once when it is the pressed handler itself, as a slider is); a drag taken
//                   by another handler (a scrolling list) cancels the press and its click
// A press also moves the keyboard focus: to the pressed handler when it wants focus, else nowhere.
// Keys: Tab moves the focus to the next field or button in drawing order (Shift+Tab: back), and
// Enter (or Space) presses a focused button; both stay inside an active FocusScope (a dialog).

#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/ui/rect_geometry.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Application;
class Canvas;
class Component;
class Graphic;
class SceneObject;

struct PointerEvent {
    int fingerId = 0;
    Vec2 position{};      // window pixels from the bottom left
    Vec2 delta{};         // since the last event of this pointer
    Vec2 pressPosition{}; // where the press began
    // The position in the own frame of an object's rectangle (origin at its pivot).
    Vec2 localPosition(const SceneObject& object) const;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool handlesPress() const { return true; }
    virtual bool handlesDrag() const { return false; }
    virtual bool wantsFocus() const { return false; } // a press gives it the keyboard (typing)
    virtual bool takesTabFocus() const { return wantsFocus(); }
    virtual void onSubmit() {} // Enter or Space while it has the focus
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onEndDrag(const PointerEvent&) {}
    virtual void onFocus() {}
    virtual void onBlur() {}
    // A mouse wheel over a handler of drags; amount in window pixels, positive scrolls up.
    virtual void onScroll(const PointerEvent&, float /*amount*/) {}
};

// Marks a rectangle whose children are clipped to it (drawing and hits).
class ClipsChildren {
public:
    virtual ~ClipsChildren() = default;
};

// One graphic in drawing order with where it lies and the clip that applies to it.
struct UiItem {
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    std::optional<std::pair<Vec2, Vec2>> clip; // canvas bounds
    bool clipStarts = false;                   // a different clip than the item before
};

// Walks every enabled canvas in order and lays out its rectangles; fills items in drawing order.
void collectUi(std::vector<UiItem>& items);

class EventSystem {
public:
    // The one event system of the running application (installed by the display or a test).
    static EventSystem& current();

    // Frame step: reads this frame's touches and sends the pointer events.
    void process();

    // A mouse wheel turned over a window point.
    void scroll(Vec2 position, float amount);
    // The topmost handler of presses under a window point, or null.
    PointerHandler* pressHandlerAt(Vec2 position);
    Component* focused() const;
    void setFocus(Component* component);
    // The display turns the platform's text input on while something has focus.
    void setTextInputSwitch(std::function<void(bool)> onOff) { textInputSwitch_ = std::move(onOff); }

    float dragThreshold = 10; // window pixels
    void reset();

private:
    struct Pointer {
        int fingerId = 0;
        Handle<Component> press;
        Handle<Component> drag;
        Vec2 pressPosition{};
        Vec2 last{};
        bool dragging = false;
        bool clickCancelled = false;
    };
    struct Hit {
        Component* press = nullptr;
        Component* drag = nullptr;
    };
    Hit hitAt(Vec2 position);
    void keys();
    void moveFocus(int direction);
    SceneObject* focusScope() const;
    void began(const struct Touch& t);
    void moved(Pointer& p, const struct Touch& t);
    void ended(Pointer& p, const struct Touch& t, bool cancelled);

    std::vector<UiItem> items_;
    std::vector<Pointer> pointers_;
    Handle<Component> focused_;
    std::function<void(bool)> textInputSwitch_;
};

PointerHandler* asPointerHandler(Component* c);

} // namespace engine

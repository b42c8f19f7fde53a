/*
 * Flattens the active canvases into a draw-ordered list of graphics, then uses that list to route
 * touches, scrolling and keys to components. collectUi() must fill items_ before hitAt(),
 * focusScope() or moveFocus() read it, since they search only that list. Each touch becomes a
 * Pointer that remembers its press and drag targets from began() through moved() to ended(). Focus
 * is a single handle, changed by presses and by Tab.
 */
#include "engine/ui/event_system.hpp"

#include "engine/input.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/focus_scope.hpp"
#include "engine/ui/graphic.hpp"

#include <SDL_keycode.h>
#include <algorithm>

namespace engine {

namespace {

using Clip = std::optional<std::pair<Vec2, Vec2>>;

Clip intersect(const Clip& a, Vec2 lo, Vec2 hi) {
    if (!a) {
        return std::make_pair(lo, hi);
    }
    // The upper corner is never allowed below the lower one: clipping 0..10 by 20..30 gives
    // 20..20, a zero-size area instead of an inverted one.
    const Vec2 l{std::max(a->first.x, lo.x), std::max(a->first.y, lo.y)};
    const Vec2 h{std::min(a->second.x, hi.x), std::min(a->second.y, hi.y)};
    return std::make_pair(l, Vec2{std::max(l.x, h.x), std::max(l.y, h.y)});
}

// Visits an object before its children, so later items lie on top of earlier ones. Besides listing
// each graphic it stores the computed geometry in it, which hitAt() relies on.
void walk(SceneObject& object, const RectGeometry& geometry, const Canvas* canvas, const Clip& clip,
          std::vector<UiItem>& items) {
    Clip childClip = clip;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.component(i);
        if (!c->enabled() || c->isDestroyed()) {
            continue;
        }
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            g->setGeometry(geometry);
            // Marks where the clip differs from that of the previous item; the first item counts
            // as changed only if it has a clip.
            const bool changed = items.empty() ? clip.has_value() : items.back().clip != clip;
            items.push_back({g, canvas, clip, changed});
        }
        if (dynamic_cast<ClipsChildren*>(c)) {
            Vec2 lo, hi;
            geometry.canvasBounds(lo, hi);
            // Only the children get the narrowed clip; graphics on this same object keep the one
            // passed in.
            childClip = intersect(clip, lo, hi);
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        SceneObject* child = object.child(i);
        if (child->activeInHierarchy() && !child->isDestroyed()) {
            walk(*child, layoutChild(geometry, *child), canvas, childClip, items);
        }
    }
}

bool inside(const Clip& clip, Vec2 p) {
    return !clip ||
           (p.x >= clip->first.x && p.x <= clip->second.x && p.y >= clip->first.y && p.y <= clip->second.y);
}

// Does nothing when the handle yields null or a component that is not a PointerHandler, so callers
// need not check.
void call(const Handle<Component>& h, void (PointerHandler::*fn)(const PointerEvent&),
          const PointerEvent& e) {
    if (auto* handler = asPointerHandler(h.get())) {
        (handler->*fn)(e);
    }
}

} // namespace

PointerHandler* asPointerHandler(Component* c) {
    return c ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

Vec2 PointerEvent::localPosition(const SceneObject& object) const {
    // If no canvas is reported, the pointer this leaves null makes the position pass through
    // unscaled.
    const Canvas* canvas = nullptr;
    const RectGeometry g = rectGeometryOf(object, &canvas);
    const Vec2 p = canvas ? canvas->screenToCanvas(position) : position;
    return g.toLocal(p);
}

void collectUi(std::vector<UiItem>& items) {
    items.clear();
    // Canvases come sorted by sortingOrder, so everything on a higher canvas lands later in the
    // list and is hit first.
    for (Canvas* canvas : Canvas::all()) {
        SceneObject& root = canvas->object();
        if (root.activeInHierarchy() && !root.isDestroyed()) {
            walk(root, canvas->rootGeometry(), canvas, std::nullopt, items);
        }
    }
}

EventSystem& EventSystem::current() {
    static EventSystem system;
    return system;
}

// Forgets everything silently: no onBlur, onPointerUp or onEndDrag is sent.
void EventSystem::reset() {
    items_.clear();
    pointers_.clear();
    focused_.reset();
}

EventSystem::Hit EventSystem::hitAt(Vec2 position) {
    // Walks backwards because the last item is the topmost.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget() || !g->isActiveAndEnabled()) {
            continue;
        }
        const Vec2 p = it->canvas ? it->canvas->screenToCanvas(position) : position;
        if (!inside(it->clip, p) || !g->geometry().contains(p)) {
            continue;
        }
        Hit hit;
        // Climbs from the graphic toward the root, so the nearest handler wins. Press and drag are
        // looked for separately: a button inside a list can supply the press while the list
        // supplies the drag.
        for (SceneObject* o = &g->object(); o && !(hit.press && hit.drag); o = o->parent()) {
            for (std::size_t i = 0; i < o->componentCount(); ++i) {
                Component* c = o->component(i);
                auto* h = asPointerHandler(c);
                if (!h || !c->isActiveAndEnabled()) {
                    continue;
                }
                if (!hit.press && h->handlesPress()) {
                    hit.press = c;
                }
                if (!hit.drag && h->handlesDrag()) {
                    hit.drag = c;
                }
            }
            // The canvas object's own components have been examined by now; nothing above the
            // nearest canvas receives the event.
            if (o->getComponent<Canvas>()) {
                break;
            }
        }
        return hit; // the topmost graphic stops the search, handled or not
    }
    return {};
}

PointerHandler* EventSystem::pressHandlerAt(Vec2 position) {
    collectUi(items_);
    return asPointerHandler(hitAt(position).press);
}

Component* EventSystem::focused() const {
    return focused_.get();
}

void EventSystem::setFocus(Component* component) {
    Component* old = focused_.get();
    if (old == component) {
        return;
    }
    // Stored before the callbacks run, so focused() already returns the new component inside
    // onBlur and onFocus.
    focused_ = Handle<Component>(component);
    if (auto* h = asPointerHandler(old)) {
        h->onBlur();
    }
    if (auto* h = asPointerHandler(component)) {
        h->onFocus();
    }
    // Runs on each change of focus, and passes false when focus is cleared or goes to something
    // that does not want it.
    if (textInputSwitch_) {
        auto* h = asPointerHandler(component);
        textInputSwitch_(h && h->wantsFocus());
    }
}

// The dialog the keyboard is kept in: the last active scope drawn, or null.
SceneObject* EventSystem::focusScope() const {
    SceneObject* scope = nullptr;
    for (const UiItem& item : items_) {
        // Each graphic counts for its nearest active scope only, and later graphics overwrite
        // earlier ones. A scope with no listed graphic beneath it is therefore not found.
        for (SceneObject* o = &item.graphic->object(); o; o = o->parent()) {
            if (auto* f = o->getComponent<FocusScope>(); f && f->isActiveAndEnabled()) {
                scope = o;
                break;
            }
        }
    }
    return scope;
}

namespace {
bool isInside(const Component* c, const SceneObject* root) {
    for (const SceneObject* o = c ? &c->object() : nullptr; o; o = o->parent()) {
        if (o == root) {
            return true;
        }
    }
    return false;
}
} // namespace

void EventSystem::moveFocus(int direction) {
    SceneObject* scope = focusScope();
    std::vector<Component*> order;
    // Tab order is draw order. An object with two graphics appears twice in items_, hence the
    // duplicate check before a component is added.
    for (const UiItem& item : items_) {
        SceneObject& o = item.graphic->object();
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            auto* h = asPointerHandler(c);
            if (h && c->isActiveAndEnabled() && h->takesTabFocus() && (!scope || isInside(c, scope)) &&
                std::find(order.begin(), order.end(), c) == order.end()) {
                order.push_back(c);
            }
        }
    }
    if (order.empty()) {
        return;
    }
    const auto at = std::find(order.begin(), order.end(), focused_.get());
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // With no current focus in the list, Tab starts at the first entry and Shift+Tab at the last.
    std::ptrdiff_t next = 0;
    if (at != order.end()) {
        // Adding n keeps the remainder from going negative: with three entries, stepping back from
        // 0 gives (0 - 1 + 3) % 3 = 2.
        next = ((at - order.begin()) + direction + n) % n;
    } else if (direction < 0) {
        next = n - 1;
    }
    setFocus(order[static_cast<std::size_t>(next)]);
}

void EventSystem::keys() {
    if (Input::getKeyDown(SDLK_TAB)) {
        moveFocus(Input::getKey(SDLK_LSHIFT) || Input::getKey(SDLK_RSHIFT) ? -1 : 1);
    } else if (Input::getKeyDown(SDLK_RETURN) || Input::getKeyDown(SDLK_KP_ENTER) ||
               Input::getKeyDown(SDLK_SPACE)) {
        Component* c = focused_.get();
        // An open scope also blocks submitting: a component still focused behind the dialog does
        // not react to Enter or Space.
        const SceneObject* scope = c ? focusScope() : nullptr;
        if (auto* h = asPointerHandler(c); h && c->isActiveAndEnabled() && (!scope || isInside(c, scope))) {
            h->onSubmit();
        }
    }
}

void EventSystem::process() {
    // Refreshed first, since both the keys and the touches below search this list.
    collectUi(items_);
    keys();
    for (const Touch& t : Input::touches()) {
        auto p = std::find_if(pointers_.begin(), pointers_.end(),
                              [&](const Pointer& q) { return q.fingerId == t.fingerId; });
        switch (t.phase) {
        case TouchPhase::Began:
            // A finger id has at most one Pointer, so a leftover entry is dropped before the new
            // press is recorded.
            if (p != pointers_.end()) {
                pointers_.erase(p);
            }
            began(t);
            break;
        case TouchPhase::Moved:
            if (p != pointers_.end()) {
                moved(*p, t);
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (p != pointers_.end()) {
                // Copied and erased before the callbacks, so handlers run when this pointer is no
                // longer in pointers_.
                Pointer done = *p;
                pointers_.erase(p);
                ended(done, t, t.phase == TouchPhase::Canceled);
            }
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

void EventSystem::began(const Touch& t) {
    const Hit hit = hitAt(t.position);
    Pointer p;
    p.fingerId = t.fingerId;
    p.press = Handle<Component>(hit.press);
    p.drag = Handle<Component>(hit.drag);
    p.pressPosition = p.last = t.position;
    pointers_.push_back(p);
    auto* handler = asPointerHandler(hit.press);
    // The new pointer is already in the list, so a size of 1 means no other finger is down.
    // Further fingers leave the focus alone, while a press on something that does not want focus
    // clears it.
    if (t.fingerId == 0 || pointers_.size() == 1) {
        setFocus(handler && handler->wantsFocus() ? hit.press : nullptr);
    }
    const PointerEvent e{t.fingerId, t.position, {}, t.position};
    call(p.press, &PointerHandler::onPointerDown, e);
}

void EventSystem::moved(Pointer& p, const Touch& t) {
    const PointerEvent e{t.fingerId, t.position, t.position - p.last, p.pressPosition};
    // Updated even when no drag follows, so that the next delta covers only the next movement; the
    // event above has already used the old value.
    p.last = t.position;
    if (!p.drag) {
        return;
    }
    if (!p.dragging) {
        const bool sameAsPress = p.drag == p.press;
        // A component that takes both press and drag starts dragging on the first move. Otherwise
        // the finger must travel first: with a dragThreshold of 10, a move of 6 pixels is still a
        // press.
        if (!sameAsPress && (t.position - p.pressPosition).length() < dragThreshold) {
            return;
        }
        p.dragging = true;
        if (!sameAsPress && p.press) {
            // The list takes the gesture: the button under the finger lets go without a click.
            call(p.press, &PointerHandler::onPointerUp, e);
            p.press.reset();
            p.clickCancelled = true;
        }
        call(p.drag, &PointerHandler::onBeginDrag, e);
    }
    // The move that starts a drag sends onBeginDrag and then onDrag with the same event.
    call(p.drag, &PointerHandler::onDrag, e);
}

// The order is up, click, end of drag. A click needs the release to hit the same component that
// was pressed, and a drag that took the press away rules it out.
void EventSystem::ended(Pointer& p, const Touch& t, bool cancelled) {
    const PointerEvent e{t.fingerId, t.position, t.position - p.last, p.pressPosition};
    call(p.press, &PointerHandler::onPointerUp, e);
    if (!cancelled && !p.clickCancelled && p.press) {
        collectUi(items_); // the press may have changed the interface
        if (hitAt(t.position).press == p.press.get()) {
            call(p.press, &PointerHandler::onPointerClick, e);
        }
    }
    if (p.dragging) {
        call(p.drag, &PointerHandler::onEndDrag, e);
    }
}

} // namespace engine

namespace engine {

void EventSystem::scroll(Vec2 position, float amount) {
    collectUi(items_);
    // Scrolling goes to the component that would take a drag at this point, not to the one that
    // would take a press.
    if (auto* h = asPointerHandler(hitAt(position).drag)) {
        h->onScroll(PointerEvent{0, position, {}, position}, amount);
    }
}

} // namespace engine

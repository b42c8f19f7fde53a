/*
 * Turns touch, key and text events into state that stays steady for a frame. The touch, key and
 * type calls only append to a queue; beginFrame() clears the last frame's changes and applies the
 * queue in order, and the getKey family reads the outcome. All of it shares one static State
 * without a lock, so the calls must not overlap between threads.
 */
#include "engine/input.hpp"

#include <algorithm>

namespace engine {

Input::State& Input::state() {
    static State s;
    return s;
}

// Finished touches are passed over, so a finger that lifts and lands again within a frame gets a
// new touch beside the ended one. The pointer is good only until the touch list changes.
Touch* Input::findTouch(int fingerId) {
    for (auto& t : state().touches) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return &t;
        }
    }
    return nullptr;
}

namespace {
bool has(const std::vector<std::int32_t>& v, std::int32_t key) {
    return std::find(v.begin(), v.end(), key) != v.end();
}
} // namespace

bool Input::getKey(std::int32_t key) {
    return has(state().held, key);
}
bool Input::getKeyDown(std::int32_t key) {
    return has(state().pressed, key);
}
bool Input::getKeyUp(std::int32_t key) {
    return has(state().released, key);
}

void Input::touchDown(int fingerId, Vec2 position) {
    state().queue.push_back({EventKind::Down, fingerId, position});
}
void Input::touchMove(int fingerId, Vec2 position) {
    state().queue.push_back({EventKind::Move, fingerId, position});
}
void Input::touchUp(int fingerId, Vec2 position) {
    state().queue.push_back({EventKind::Up, fingerId, position});
}
void Input::touchCancel(int fingerId) {
    state().queue.push_back({EventKind::Cancel, fingerId, {}});
}
void Input::keyDown(std::int32_t key) {
    state().queue.push_back({EventKind::KeyDown, key, {}});
}
void Input::keyUp(std::int32_t key) {
    state().queue.push_back({EventKind::KeyUp, key, {}});
}
void Input::typeText(std::int32_t codepoint) {
    state().queue.push_back({EventKind::Text, codepoint, {}});
}

// Decodes UTF-8 by taking the lead byte's payload and adding six bits for each following byte: E2
// 82 AC goes 0x2, 0x82, 0x20AC. Malformed sequences type nothing.
void Input::typeUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        std::int32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F, extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F, extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07, extra = 3;
        } else {
            // A stray continuation byte, or one that cannot start a sequence, is dropped alone.
            continue;
        }
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                // `i` stays on the byte that broke the sequence, so it is read again as a lead: C3
                // 41 drops C3 but still types 0x41.
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (ok) {
            typeText(cp);
        }
    }
}

void Input::beginFrame() {
    State& s = state();
    // Last frame's ended touches go; the others stand still unless an event moves them.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.pressed.clear();
    s.released.clear();
    s.text.clear();

    std::vector<Event> later;
    for (const Event& e : s.queue) {
        switch (e.kind) {
        case EventKind::Down:
            if (!findTouch(e.id)) {
                s.touches.push_back({e.id, e.position, {}, TouchPhase::Began});
            }
            break;
        case EventKind::Move:
            if (Touch* t = findTouch(e.id)) {
                // Moves within a frame add up: from x 10 to 12 and then 15 gives a delta of 5, not
                // 3.
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                // A touch that lands and moves in one frame stays Began, so its start is not
                // hidden from code that polls phases.
                if (t->phase != TouchPhase::Began) {
                    t->phase = TouchPhase::Moved;
                }
            }
            break;
        case EventKind::Up:
        case EventKind::Cancel:
            if (Touch* t = findTouch(e.id)) {
                if (t->phase == TouchPhase::Began) {
                    later.push_back(e); // a tap within one frame still shows its beginning first
                    break;
                }
                if (e.kind == EventKind::Up) {
                    t->deltaPosition = t->deltaPosition + (e.position - t->position);
                    t->position = e.position;
                }
                t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        case EventKind::KeyDown:
            // Repeated downs of a held key are ignored, so getKeyDown is true only in the frame
            // where the press was applied.
            if (!has(s.held, e.id)) {
                s.held.push_back(e.id);
                s.pressed.push_back(e.id);
            }
            break;
        case EventKind::KeyUp:
            if (has(s.pressed, e.id)) {
                later.push_back(e); // pressed and released between two frames: release next frame
                break;
            }
            s.held.erase(std::remove(s.held.begin(), s.held.end(), e.id), s.held.end());
            s.released.push_back(e.id);
            break;
        case EventKind::Text:
            s.text.push_back(e.id);
            break;
        }
    }
    // Held-back releases lead the next queue, ahead of newer events. By then the touch is
    // Stationary and the pressed list is empty, so they go through.
    s.queue = std::move(later);
}

void Input::reset() {
    // Queued events go too, so keys that were held vanish without showing up in getKeyUp.
    state() = State{};
}

} // namespace engine

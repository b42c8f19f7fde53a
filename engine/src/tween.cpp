/*
 * Runs tweens and sequences, each kept as a Record that is owned either by the manager's top-level
 * list or by the sequence it joined. Tween handles carry just a manager and an id, looked up on
 * each call, so a handle to an ended tween does nothing. Every frame advance steps the top-level
 * records, and a sequence then positions its own children from its eased time. Records are removed
 * only after that walk, because callbacks may add, end or move tweens while it runs. The helpers
 * at the end build common tweens from a getter, a setter and an end value.
 */
#include "engine/tween.hpp"

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6; // float frame times add up; an n-frame tween must end on frame n
} // namespace

// Serves both kinds: with a target it is a plain tween, without one a sequence that uses items,
// lastStart and end.
struct TweenManager::Record {
    std::uint64_t id = 0;
    std::unique_ptr<TweenTarget> target; // null for a sequence
    Handle<Object> owner;                // a sequence's owner; empty means none
    bool hasOwner = false;
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    std::function<void()> onComplete;
    double elapsed = 0;
    std::uint64_t createdFrame = 0;
    bool begun = false;
    bool done = false;
    bool inSequence = false;

    // One step of a sequence, either a child or a callback, placed at a time in seconds from the
    // sequence's start.
    struct Item {
        double at = 0;
        std::unique_ptr<Record> child;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;
    // Start of the newest appended or joined child or interval, which is where join places the
    // next child.
    double lastStart = 0;
    // Kept apart from the items because a trailing interval lengthens the sequence without adding
    // one.
    double end = 0;

    bool isSequence() const { return !target; }
    // The delay is not included; step and sequenceEnd account for it separately.
    double length() const { return isSequence() ? end : duration; }
    bool alive() const {
        if (target) {
            return target->alive();
        }
        return !hasOwner || static_cast<bool>(owner);
    }
    const Object* ownerObject() const { return target ? target->owner() : owner.get(); }
};

// Defined here because destroying the list of records needs the complete Record type.
TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& tweensOf(const Object* target) {
    // The target's own world: another world may be newer (or gone).
    if (const auto* object = dynamic_cast<const SceneObject*>(target)) {
        return object->world().tweens();
    }
    if (const auto* component = dynamic_cast<const Component*>(target)) {
        return component->world().tweens();
    }
    World* world = World::current();
    if (!world) {
        static TweenManager orphan; // tweens made with no world simply never advance
        return orphan;
    }
    return world->tweens();
}

// A negative duration becomes zero, and such a tween completes in its first step after the delay.
Tween TweenManager::add(std::unique_ptr<TweenTarget> target, float duration) {
    auto r = std::make_unique<Record>();
    r->id = nextId_++;
    r->target = std::move(target);
    r->duration = std::max(0.0f, duration);
    r->createdFrame = Time::frameCount();
    byId_[r->id] = r.get();
    top_.push_back(std::move(r));
    // r was moved from just above, so the id is read back from the list.
    return {this, top_.back()->id};
}

Tween TweenManager::addSequence(Handle<Object> owner) {
    auto r = std::make_unique<Record>();
    r->id = nextId_++;
    r->owner = owner;
    // Remembered separately, because the handle also turns empty once the owner is gone: an
    // ownerless sequence plays on, an orphaned one stops.
    r->hasOwner = static_cast<bool>(owner);
    // The children have eases of their own, so the sequence's time runs evenly unless setEase
    // changes it.
    r->ease = Ease::Linear;
    r->createdFrame = Time::frameCount();
    byId_[r->id] = r.get();
    top_.push_back(std::move(r));
    return {this, top_.back()->id};
}

TweenManager::Record* TweenManager::find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void TweenManager::advance(float deltaTime) {
    // Callbacks may add tweens (they wait for the next frame), end them or move them into a
    // sequence (their slot empties): the list changes shape only after the walk.
    advancing_ = true;
    const std::size_t count = top_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Indexed rather than iterated, since a callback that adds a tween may reallocate the
        // list. The Record itself does not move.
        Record* r = top_[i].get();
        if (r && !r->done) {
            step(*r, deltaTime);
        }
    }
    advancing_ = false;
    // Backwards, so that erasing a slot does not shift those still to be visited.
    for (std::size_t i = top_.size(); i-- > 0;) {
        if (!top_[i] || top_[i]->done) {
            if (top_[i]) {
                forget(*top_[i]);
            }
            top_.erase(top_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void TweenManager::step(Record& r, float dt) {
    if (r.createdFrame == Time::frameCount()) {
        return; // starts advancing in the next frame
    }
    // The target or owner is gone: the tween ends without its onComplete.
    if (!r.alive()) {
        finish(r, false);
        return;
    }
    r.elapsed += dt;
    if (r.elapsed + kEpsilon < r.delay) {
        return;
    }
    // Time past the delay is not lost: with a delay of 0.5 and 0.6 elapsed, the tween starts 0.1
    // seconds in.
    const double local = r.elapsed - r.delay;
    if (!r.begun) {
        begin(r);
    }
    const double length = r.length();
    const double progress = length > 0 ? local / length : 1.0;
    // Completing applies exactly 1, so a progress of 0.9999995 still lands on the end value.
    if (progress + kEpsilon >= 1.0) {
        complete(r);
    } else {
        applyAt(r, static_cast<float>(progress));
    }
}

void TweenManager::begin(Record& r) {
    r.begun = true;
    if (r.target && r.target->alive()) {
        r.target->begin();
    }
}

// Puts a tween or a whole sequence at a progress and recurses for nested sequences. Progress above
// 1 is cut to 1 here, so a child's overshoot is applied to its target directly, further down.
void TweenManager::applyAt(Record& r, float progress) {
    float eased;
    if (progress >= 1.0f) {
        eased = 1.0f;
    } else if (progress <= 0.0f) {
        eased = progress < 0.0f ? progress : 0.0f; // before the start: only a warped sequence gets here
    } else {
        eased = evaluateEase(r.ease, progress);
    }
    if (r.target) {
        if (r.target->alive()) {
            r.target->apply(eased);
        }
        return;
    }
    const double total = r.end;
    // The sequence's ease bends time itself: in a sequence of 4 seconds, an eased progress of 0.5
    // puts every item at second 2.
    const double s = static_cast<double>(eased) * total;
    for (auto& item : r.items) {
        if (item.callback) {
            if (!item.fired && s + kEpsilon >= item.at) {
                // Set before the call, so a callback that completes its own sequence is not run
                // again by the nested walk. An ease that swings back does not repeat it either.
                item.fired = true;
                item.callback();
            }
            continue;
        }
        Record& child = *item.child;
        if (child.done) {
            continue;
        }
        // A child inserted at 1 with a delay of 0.5 and a length of 2 runs from 1.5 to 3.5.
        const double start = item.at + child.delay;
        const double length = child.length();
        // One child can be both first and last, and several can share either role when they run
        // side by side.
        const bool first = start <= kEpsilon;
        const bool last = start + length + kEpsilon >= total;
        // Not reached yet, so the target stays untouched until its turn.
        if (s + kEpsilon < start && !first) {
            continue;
        }
        if (!child.begun) {
            begin(child);
        }
        // A child without length counts as finished as soon as its start is reached.
        double local = length > 0 ? (s - start) / length : 1.0;
        // The whole sequence's back ease may run before its start or past its end: only the
        // first and last children follow it there; every other child stays within its range.
        if (local > 1.0 && !last) {
            local = 1.0;
        }
        if (local < 0.0 && !first) {
            local = 0.0;
        }
        // Overshoot skips the child's own ease and does not mark it done, so it can follow the
        // sequence back. With a total of 4 and eased progress 1.1, time is 4.4, and a child
        // running from 2 to 4 gets 1.2.
        if (local > 1.0 || local < 0.0) {
            if (child.target && child.target->alive()) {
                child.target->apply(static_cast<float>(local));
            }
            continue;
        }
        applyAt(child, static_cast<float>(local));
        // From here on the child is skipped, even if the sequence's ease turns back. Its callback
        // runs after the final value has been applied.
        if (local + kEpsilon >= 1.0 && !child.done) {
            child.done = true;
            if (child.onComplete) {
                child.onComplete();
            }
        }
    }
}

void TweenManager::complete(Record& r) {
    // The end value is in place before onComplete runs.
    applyAt(r, 1.0f);
    finish(r, true);
}

void TweenManager::finish(Record& r, bool runCallback) {
    if (r.done) {
        return;
    }
    // Set before the callback, so killing the same tween from inside it has no effect.
    r.done = true;
    if (runCallback && r.onComplete) {
        r.onComplete();
    }
    // During a walk the slot has to stay for advance to clear, and a child stays with its
    // sequence. Otherwise the record is destroyed here, and r must not be used afterwards.
    if (!advancing_ && !r.inSequence) {
        auto it = std::find_if(top_.begin(), top_.end(), [&](const auto& p) { return p.get() == &r; });
        if (it != top_.end()) {
            forget(r);
            top_.erase(it);
        }
    }
}

// Takes the ids of nested children out as well, since they are destroyed along with their sequence
// and byId_ holds bare pointers.
void TweenManager::forget(Record& r) {
    byId_.erase(r.id);
    for (auto& item : r.items) {
        if (item.child) {
            forget(*item.child);
        }
    }
}

// The latest end of all items, delays included. A callback counts only with the time it is placed
// at.
double TweenManager::sequenceEnd(const Record& r) const {
    double end = 0;
    for (const auto& item : r.items) {
        end = std::max(end, item.child ? item.at + item.child->delay + item.child->length() : item.at);
    }
    return end;
}

bool TweenManager::refuseChange(const Record& sequence) const {
    if (sequence.begun || sequence.done) {
        // Its steps are being walked: a sequence is built before it starts.
        Log::warning("A sequence cannot change once it has started");
        return true;
    }
    return false;
}

// Moves a top-level record into the sequence. The child must not have begun, ended or joined
// another sequence, and a sequence cannot join itself.
void TweenManager::adopt(Record& sequence, std::uint64_t childId, double at) {
    if (refuseChange(sequence)) {
        return;
    }
    auto it = std::find_if(top_.begin(), top_.end(), [&](const auto& p) { return p && p->id == childId; });
    if (it == top_.end() || (*it)->done || (*it)->begun || it->get() == &sequence) {
        Log::warning("A tween can join a sequence only once, before it has started");
        return;
    }
    // Only ownership changes hands. The record keeps its address, so byId_ and the child's handle
    // still find it.
    std::unique_ptr<Record> child = std::move(*it);
    if (!advancing_) {
        top_.erase(it);
    } // else its empty slot goes when the walk ends
    child->inSequence = true;
    sequence.lastStart = at;
    sequence.items.push_back({at, std::move(child), nullptr, false});
    // The old end is kept if it is later, or an interval appended earlier would be lost.
    sequence.end = std::max(sequence.end, sequenceEnd(sequence));
}

// Values stay where they are and no onComplete runs. During a walk the done flags make advance
// skip the rest and clear the slots afterwards.
void TweenManager::killAll() {
    for (auto& r : top_) {
        if (r && !r->done) {
            r->done = true;
            forget(*r);
        }
    }
    if (!advancing_) {
        top_.clear();
    }
}

// Matches tweens owned by the target itself or by a component on it, not those of its child
// objects. Only the top level is searched, so a sequence is judged by its own owner and not by its
// children's.
void TweenManager::killTweensOf(const Object& target, bool complete) {
    // Ids first: killing removes records from the list.
    std::vector<std::uint64_t> ids;
    for (const auto& r : top_) {
        if (!r) {
            continue;
        }
        const Object* owner = r->ownerObject();
        const auto* component = dynamic_cast<const Component*>(owner);
        if (!r->done && (owner == &target || (component && &component->object() == &target))) {
            ids.push_back(r->id);
        }
    }
    for (auto id : ids) {
        // An onComplete run by an earlier kill may already have ended this one; its id is then not
        // found and nothing happens.
        Tween(this, id).kill(complete);
    }
}

// A sequence counts as one, whatever it contains.
std::size_t TweenManager::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(top_.begin(), top_.end(), [](const auto& r) { return r && !r->done; }));
}

// ---- handle -----------------------------------------------------------------------------------

Tween& Tween::setEase(Ease ease) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr) {
        r->ease = ease;
    }
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr) {
        r->delay = std::max(0.0f, seconds);
    }
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr) {
        r->onComplete = std::move(callback);
    }
    return *this;
}

void Tween::kill(bool complete) {
    auto* r = manager_ ? manager_->find(id_) : nullptr;
    if (!r || r->done) {
        return;
    }
    // Completing jumps to the end value and runs onComplete; otherwise the target stays at its
    // present value and no callback runs.
    if (complete) {
        // complete goes straight to applying, so a tween that is still waiting has to begin first.
        if (!r->begun) {
            manager_->begin(*r);
        }
        manager_->complete(*r);
    } else {
        manager_->finish(*r, false);
    }
}

bool Tween::isPlaying() const {
    auto* r = manager_ ? manager_->find(id_) : nullptr;
    return r && !r->done;
}

float Tween::duration() const {
    auto* r = manager_ ? manager_->find(id_) : nullptr;
    return r ? static_cast<float>(r->length()) : 0.0f;
}

Tween& Tween::append(Tween child) {
    // The child starts where the sequence now ends: after children of 1 and 2 seconds, the second
    // starts at 1 and the end is 3.
    if (auto* r = manager_ ? manager_->find(id_) : nullptr; r && r->isSequence()) {
        manager_->adopt(*r, child.id_, r->end);
    }
    return *this;
}

Tween& Tween::join(Tween child) {
    // Runs alongside the newest appended child: in a sequence whose last child started at 1, this
    // one starts at 1 too.
    if (auto* r = manager_ ? manager_->find(id_) : nullptr; r && r->isSequence()) {
        manager_->adopt(*r, child.id_, r->lastStart);
    }
    return *this;
}

Tween& Tween::insert(float atSeconds, Tween child) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr; r && r->isSequence()) {
        // adopt moves lastStart, so it is put back: a later join still lines up with the last
        // appended step, not with the inserted one.
        const double keep = r->lastStart;
        manager_->adopt(*r, child.id_, atSeconds);
        r->lastStart = keep;
    }
    return *this;
}

Tween& Tween::appendInterval(float seconds) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr;
        r && r->isSequence() && !manager_->refuseChange(*r)) {
        // A join after an interval starts together with the interval: with the end at 3 and 0.5
        // seconds added, lastStart is 3 and the end 3.5.
        r->lastStart = r->end;
        r->end += std::max(0.0f, seconds);
    }
    return *this;
}

Tween& Tween::appendCallback(std::function<void()> callback) {
    if (auto* r = manager_ ? manager_->find(id_) : nullptr;
        r && r->isSequence() && !manager_->refuseChange(*r)) {
        // Placed at the present end without moving end or lastStart, so the next append starts at
        // the same moment.
        r->items.push_back({r->end, nullptr, std::move(callback), false});
    }
    return *this;
}

// ---- helpers ----------------------------------------------------------------------------------

namespace tween {

Tween value(Handle<Object> lifetime, float from, float to, float duration, std::function<void(float)> set) {
    // Shared by the getter and the setter, because there is no object to read the current value
    // back from.
    auto current = std::make_shared<float>(from);
    return tween::to<float>(
        lifetime, [current] { return *current; },
        [current, set = std::move(set)](float v) {
            *current = v;
            set(v);
        },
        to, duration);
}

Tween move(SceneObject& o, Vec3 worldPosition, float duration) {
    // The lambdas hold a handle, not a reference to o, since the tween may outlive the object. The
    // world position is converted through the parent at each step, so the path holds even while
    // the parent moves.
    Handle<SceneObject> h(o);
    return tween::to<Vec3>(
        h, [h] { return h->worldPosition(); }, [h](Vec3 v) { h->setWorldPosition(v); }, worldPosition,
        duration);
}

Tween moveLocal(SceneObject& o, Vec3 localPosition, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<Vec3>(
        h, [h] { return h->transform().localPosition; }, [h](Vec3 v) { h->transform().localPosition = v; },
        localPosition, duration);
}

Tween anchorMove(SceneObject& o, Vec2 anchoredPosition, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<Vec2>(
        h, [h] { return h->rect().anchoredPosition; }, [h](Vec2 v) { h->rect().anchoredPosition = v; },
        anchoredPosition, duration);
}

// Writes x alone, so it can run together with anchorMoveY on the same object.
Tween anchorMoveX(SceneObject& o, float x, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<float>(
        h, [h] { return h->rect().anchoredPosition.x; }, [h](float v) { h->rect().anchoredPosition.x = v; },
        x, duration);
}

Tween anchorMoveY(SceneObject& o, float y, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<float>(
        h, [h] { return h->rect().anchoredPosition.y; }, [h](float v) { h->rect().anchoredPosition.y = v; },
        y, duration);
}

Tween scale(SceneObject& o, Vec3 s, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<Vec3>(
        h, [h] { return h->transform().localScale; }, [h](Vec3 v) { h->transform().localScale = v; }, s,
        duration);
}

Tween scale(SceneObject& o, float uniformScale, float duration) {
    return scale(o, Vec3{uniformScale, uniformScale, uniformScale}, duration);
}

Tween size(SceneObject& o, Vec2 sizeDelta, float duration) {
    Handle<SceneObject> h(o);
    return tween::to<Vec2>(
        h, [h] { return h->rect().sizeDelta; }, [h](Vec2 v) { h->rect().sizeDelta = v; }, sizeDelta,
        duration);
}

namespace {
// Casts across from Component to the colour interface; null, with an error logged, when the
// component does not implement it.
ColorTarget* colorTargetOf(Component& c) {
    auto* target = dynamic_cast<ColorTarget*>(&c);
    if (!target) {
        Log::error("Cannot fade " + c.objectName() + ": its component has no colour");
    }
    return target;
}
} // namespace

Tween color(Component& colored, Color end, float duration) {
    Handle<Component> h(colored);
    // Checked once here, which is why the lambdas use the cast without testing it. The empty Tween
    // returned on failure ignores further calls.
    if (!colorTargetOf(colored)) {
        return {};
    }
    return tween::to<Color>(
        h, [h] { return dynamic_cast<ColorTarget*>(h.get())->color(); },
        [h](Color v) { dynamic_cast<ColorTarget*>(h.get())->setColor(v); }, end, duration);
}

Tween fade(Component& colored, float alpha, float duration) {
    Handle<Component> h(colored);
    if (!colorTargetOf(colored)) {
        return {};
    }
    return tween::to<float>(
        h, [h] { return dynamic_cast<ColorTarget*>(h.get())->color().a; },
        [h](float a) {
            auto* t = dynamic_cast<ColorTarget*>(h.get());
            // The colour is read afresh at each step and only its alpha replaced, so changes made
            // to the other channels during the fade survive.
            t->setColor(t->color().withAlpha(a));
        },
        alpha, duration);
}

Tween sequence(Handle<Object> owner) {
    // With an empty owner the current world's tweens are used, and the sequence is not tied to any
    // object's life.
    return tweensOf(owner.get()).addSequence(owner);
}

} // namespace tween
} // namespace engine

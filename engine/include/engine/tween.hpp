#pragma once
// Tweens: values moved over time with an easing curve, and sequences of them.
//
//   engine::tween::anchorMoveX(panel, 0, 0.5f).setEase(engine::Ease::InSine).onComplete([] {...});
//   auto s = engine::tween::sequence(button);
//   s.append(engine::tween::size(button, small, 0.125f)).appendCallback([] {...})
//    .append(engine::tween::size(button, big, 0.5f)).setEase(engine::Ease::InOutBack);
//
// Timing: a tween advances with the game time of the frames after the one it was made in, takes
// its start value when its delay is over, and ends on exactly its end value. A tween whose target
// is destroyed ends quietly (no completion callback). Inside a sequence a child's own delay counts
// from its place in the sequence; the sequence's ease warps the time of the whole sequence.

#include "engine/ease.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class TweenManager;

class Tween {
public:
    Tween() = default;
    Tween(TweenManager* manager, std::uint64_t id) : manager_(manager), id_(id) {}

    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    Tween& onComplete(std::function<void()> callback);

    // Without completing: stays where it is, no callback. Completing: jumps to the end and calls back.
    void kill(bool complete = false);
    bool isPlaying() const;
    explicit operator bool() const { return isPlaying(); }
    std::uint64_t id() const { return id_; }

    // Sequence building (only on a sequence).
    Tween& append(Tween child);
    Tween& join(Tween child);
    Tween& insert(float atSeconds, Tween child);
    Tween& appendInterval(float seconds);
    Tween& appendCallback(std::function<void()> callback);
    float duration() const;

private:
    TweenManager* manager_ = nullptr;
    std::uint64_t id_ = 0;
};

// What a value tween drives: starts from the current value, applies eased progress.
class TweenTarget {
public:
    virtual ~TweenTarget() = default;
    virtual bool alive() const = 0;
    virtual void begin() = 0;
    virtual void apply(float progress) = 0;
    virtual const Object* owner() const = 0;
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();

    Tween add(std::unique_ptr<TweenTarget> target, float duration);
    Tween addSequence(Handle<Object> owner);
    void advance(float deltaTime);
    void killAll();
    // Kills every tween whose target belongs to this object (its components included).
    void killTweensOf(const Object& target, bool complete = false);
    std::size_t activeCount() const;

private:
    friend class Tween;
    struct Record;
    Record* find(std::uint64_t id) const;
    void step(Record& r, float dt);
    void applyAt(Record& r, float progress);
    void begin(Record& r);
    void complete(Record& r);
    void finish(Record& r, bool runCallback);
    void adopt(Record& sequence, std::uint64_t childId, double at);
    bool refuseChange(const Record& sequence) const;
    double sequenceEnd(const Record& r) const;
    void forget(Record& r);

    std::vector<std::unique_ptr<Record>> top_;
    std::unordered_map<std::uint64_t, Record*> byId_;
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

namespace tween {
// Generic value tween on any target object; the setter receives the interpolated value.
template <class V>
Tween to(Handle<Object> lifetime, std::function<V()> get, std::function<void(V)> set, V end, float duration);
Tween value(Handle<Object> lifetime, float from, float to, float duration, std::function<void(float)> set);

Tween move(SceneObject& object, Vec3 worldPosition, float duration);
Tween moveLocal(SceneObject& object, Vec3 localPosition, float duration);
Tween anchorMove(SceneObject& object, Vec2 anchoredPosition, float duration);
Tween anchorMoveX(SceneObject& object, float x, float duration);
Tween anchorMoveY(SceneObject& object, float y, float duration);
Tween scale(SceneObject& object, Vec3 scale, float duration);
Tween scale(SceneObject& object, float uniformScale, float duration);
Tween size(SceneObject& object, Vec2 sizeDelta, float duration);
// The component must implement ColorTarget (pictures, texts).
Tween fade(Component& colored, float alpha, float duration);
Tween color(Component& colored, Color color, float duration);
Tween sequence(Handle<Object> owner = {});
} // namespace tween

// ---- template implementation ----------------------------------------------------------------

// The tweens of the target's world (for no target: the current world's).
TweenManager& tweensOf(const Object* target);

template <class V>
class ValueTweenTarget : public TweenTarget {
public:
    ValueTweenTarget(Handle<Object> lifetime, std::function<V()> get, std::function<void(V)> set, V end)
        : lifetime_(lifetime), get_(std::move(get)), set_(std::move(set)), end_(end) {}
    bool alive() const override { return static_cast<bool>(lifetime_); }
    void begin() override { start_ = get_(); }
    void apply(float progress) override { set_(progress == 1.0f ? end_ : lerp(start_, end_, progress)); }
    const Object* owner() const override { return lifetime_.get(); }

private:
    Handle<Object> lifetime_;
    std::function<V()> get_;
    std::function<void(V)> set_;
    V start_{};
    V end_;
};

template <class V>
Tween tween::to(Handle<Object> lifetime, std::function<V()> get, std::function<void(V)> set, V end,
                float duration) {
    return tweensOf(lifetime.get())
        .add(std::make_unique<ValueTweenTarget<V>>(lifetime, std::move(get), std::move(set), end), duration);
}

} // namespace engine

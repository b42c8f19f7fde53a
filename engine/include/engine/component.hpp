#pragma once
// Components: behaviour attached to a scene object, with the life cycle the scenes rely on.
//
// Life cycle (tested with a counting component):
//   awake       once, when the object is first active in the hierarchy (for a loaded scene: after
//               every object of the file exists and every reference is resolved)
//   onEnable    each time the component becomes active and enabled (right after awake the first time)
//   start       once, before the first update, at the start of the frame after it became enabled
//   update      every frame while active and enabled, in execution order, then creation order
//   onDisable   each time it stops being active and enabled (also before destruction)
//   onDestroy   once, when it is destroyed at the end of the frame (only if it was awoken)
//   onApplicationFocus / onApplicationPause   platform notifications to every active component

#include "engine/handle.hpp"
#include "engine/math.hpp"

#include <cstdint>
#include <string>

namespace engine {

class SceneObject;
class World;
class Routine;
struct TypeInfo;

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    World& world() const;
    const std::string& objectName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyRequested_; }
    void destroyRequestedMark() { destroyRequested_ = true; }

    // The registered type of this component, or null for a type created only in code.
    const TypeInfo* typeInfo() const { return type_; }
    int executionOrder() const { return executionOrder_; }

    // Routines hosted by this component end with it (destroyed or its object deactivated).
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*hasFocus*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}

public:
    // Called by the world each frame; components that do not override it are never visited.
    virtual void update() {}

private:
    friend class World;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint64_t sequence_ = 0;
    int executionOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // onEnable delivered and onDisable not yet
    bool wantsUpdate_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
};

// Implemented by components that have a colour (pictures, texts) so that tweens can fade them.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color color) = 0;
};

} // namespace engine

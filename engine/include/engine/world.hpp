#pragma once
// The world: every live scene object, the frame steps that drive their components, and the
// routines and tweens that belong to them. One world per application.

#include "engine/callback_list.hpp"
#include "engine/scene_object.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class RoutineScheduler;
class TweenManager;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The newest world still alive (the running application's), for code without a component.
    static World* current();

    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Destruction happens at the end of the frame; until then the object still reads as alive.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // The root of this object's tree survives scene changes.
    void markPersistent(SceneObject& object);
    // At once (scene changes, refused loads). Asked during a frame step that walks components
    // (updates, starts, routines, tweens, focus), it happens when that walk ends: from the request on
    // the tree reads as destroyed and nothing of it runs again.
    void destroyImmediate(SceneObject& object);

    // First object with this name that is active in the hierarchy (scene first, then persistent).
    SceneObject* find(std::string_view name) const;
    // Same, inactive objects included.
    SceneObject* findIncludingInactive(std::string_view name) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const;

    std::vector<SceneObject*> roots() const;
    std::vector<SceneObject*> sceneRoots() const;
    std::size_t objectCount() const;

    // Scene loading creates a whole tree before any component wakes up.
    void beginBatch();
    void endBatch();
    // Destroys every object that is not persistent, at once (between frames).
    void clearScene();
    // Destroys everything at once (shutdown, tests).
    void clearAll();

    // Frame steps, called by the application loop in this order.
    void runStarts();
    void runUpdates();
    void runRoutines();
    void runTweens(float deltaTime);
    void flushDestroyed();
    void broadcastFocus(bool hasFocus);
    void broadcastPause(bool paused);

    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }

    // Called for every object about to be deleted (the audio engine stops its sounds), until the
    // token is removed.
    Subscription addDestroyListener(std::function<void(SceneObject&)> listener) {
        return destroyListeners_.add(std::move(listener));
    }

    // For SceneObject and Component.
    void componentAdded(Component& component);
    void objectActivationChanged(SceneObject& object);
    void componentEnabledChanged(Component& component);
    void reparent(SceneObject& object, SceneObject* newParent);

private:
    void activate(Component& c);
    void deactivate(Component& c);
    void refreshActivation(SceneObject& object, bool parentActive);
    void destroyNow(SceneObject& object);
    void beginWalk() { ++walking_; }
    void endWalk();
    void destroyComponentNow(Component& c);
    void forEachObject(const std::vector<std::unique_ptr<SceneObject>>& list, bool includeInactive,
                       const std::function<bool(SceneObject&)>& visit) const;
    std::vector<std::unique_ptr<SceneObject>>& siblingsOf(SceneObject& object);

    std::vector<std::unique_ptr<SceneObject>> sceneRoots_;
    std::vector<std::unique_ptr<SceneObject>> persistentRoots_;
    std::vector<Component*> updatables_; // sorted by execution order, then creation
    std::vector<Component*> pendingUpdatables_;
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<Object>> destroyQueue_;
    std::vector<Handle<Component>> batchAwake_;
    std::vector<Handle<SceneObject>> destroyAfterWalk_;
    CallbackList<SceneObject&> destroyListeners_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::uint64_t nextSequence_ = 1;
    int batchDepth_ = 0;
    int walking_ = 0; // frame steps under way that walk components
};

template <class T>
T* World::findComponent(bool includeInactive) const {
    T* found = nullptr;
    auto visit = [&](SceneObject& o) {
        found = o.getComponent<T>();
        return found == nullptr;
    };
    forEachObject(sceneRoots_, includeInactive, visit);
    if (!found) {
        forEachObject(persistentRoots_, includeInactive, visit);
    }
    return found;
}

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](SceneObject& o) {
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            if (auto* t = dynamic_cast<T*>(o.component(i)); t && !t->isDestroyed()) {
                out.push_back(t);
            }
        }
        return true;
    };
    forEachObject(sceneRoots_, includeInactive, visit);
    forEachObject(persistentRoots_, includeInactive, visit);
    return out;
}

} // namespace engine

/*
 * Finds or creates the object that hosts download routines, looked up by name in the current
 * world. Callers must expect null when there is no world.
 */
#include "content/coroutine_loader.hpp"

#include "engine/scene_object.hpp"
#include "engine/world.hpp"

namespace content {

CoroutineLoader* CoroutineLoader::GetOrCreate() {
    engine::World* world = engine::World::current();
    if (!world) {
        return nullptr;
    }
    if (engine::SceneObject* found = world->find(CoroutineLoaderObjectName)) {
        if (auto* host = found->getComponent<CoroutineLoader>()) {
            return host;
        }
        // Reuses an object that has the name but lacks the component, so no second one is created.
        return &found->addComponent<CoroutineLoader>();
    }
    engine::SceneObject& object = world->createObject(std::string(CoroutineLoaderObjectName));
    auto& host = object.addComponent<CoroutineLoader>();
    world->markPersistent(object);
    return &host;
}

} // namespace content

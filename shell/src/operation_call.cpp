/*
 * Looks components up and drives them by name, so callers need not know their C++ types. A
 * component's own type info comes first and the global registry, searched by its C++ type, second.
 * CallOperation hands the operation name and argument to the type found, while both searches
 * compare the type's registered name.
 */
#include "shell/operation_call.hpp"

#include "engine/log.hpp"
#include "engine/reflection.hpp"
#include "engine/scene_object.hpp"

namespace shell {

bool CallOperation(engine::Component* component, std::string_view operation, const engine::Value& argument) {
    if (!component) {
        return false;
    }
    const engine::TypeInfo* type = component->typeInfo();
    if (!type) {
        type = engine::TypeRegistry::global().find(std::type_index(typeid(*component)));
    }
    if (!type) {
        engine::Log::error("Cannot call " + std::string(operation) + " on \"" + component->objectName() +
                           "\": its component type is not registered");
        return false;
    }
    return type->call(*component, operation, argument);
}

std::string_view TypeNameOf(const engine::Component& component) {
    const engine::TypeInfo* type = component.typeInfo();
    if (!type) {
        type = engine::TypeRegistry::global().find(std::type_index(typeid(component)));
    }
    // A type found nowhere gives an empty name; otherwise the view refers to the type info's own
    // name and must not outlive it.
    return type ? std::string_view(type->name) : std::string_view();
}

engine::Component* FindComponentOfType(const engine::SceneObject& object, std::string_view typeName) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        engine::Component* c = object.component(i);
        // Components already destroyed are passed over, so a live one later in the list can still
        // match.
        if (!c->isDestroyed() && TypeNameOf(*c) == typeName) {
            return c;
        }
    }
    return nullptr;
}

std::vector<engine::Component*> ComponentsOfType(const engine::SceneObject& root, std::string_view typeName) {
    std::vector<engine::Component*> found;
    for (engine::Component* c : root.getComponentsInChildren<engine::Component>(true)) {
        if (TypeNameOf(*c) == typeName) {
            found.push_back(c);
        }
    }
    return found;
}

} // namespace shell

/*
 * Finds a component by its registered type name and then runs an operation or sets a bool field on
 * it through reflection. The search is depth first: an object's own components come before its
 * children, and the first match wins. A missing object, component or member gives null or false.
 */
#include "panel_calls.hpp"

#include "engine/reflection.hpp"

namespace map::detail {

namespace {

engine::Component* findIn(engine::SceneObject& object, std::string_view typeName) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        engine::Component* c = object.component(i);
        if (c && c->typeInfo() && c->typeInfo()->name == typeName) {
            return c;
        }
    }
    for (engine::SceneObject* child : object.children()) {
        if (engine::Component* c = findIn(*child, typeName)) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

engine::Component* FindComponentNamed(engine::SceneObject* object, std::string_view typeName) {
    return object ? findIn(*object, typeName) : nullptr;
}

bool CallOperation(engine::SceneObject* object, std::string_view typeName, std::string_view operation,
                   const engine::Value& argument) {
    engine::Component* c = FindComponentNamed(object, typeName);
    // A match from findIn has type information, so only the operation needs checking before the
    // call.
    return c && c->typeInfo()->findOperation(operation) && c->typeInfo()->call(*c, operation, argument);
}

bool SetBoolField(engine::SceneObject* object, std::string_view typeName, std::string_view field,
                  bool value) {
    engine::Component* c = FindComponentNamed(object, typeName);
    const engine::FieldInfo* info = c ? c->typeInfo()->findField(field) : nullptr;
    if (!info) {
        return false;
    }
    engine::ReadContext context;
    // The value passes through the field's JSON reader, so no concrete panel type is needed here.
    info->read(*c, engine::Json(value), context);
    return true;
}

} // namespace map::detail

#pragma once
// Reaching components of the layers that stand on the shell (the map's travel panels and title
// letters, the mechanisms' stones and particles, the content's download panel) without depending on
// them: by the operations and type names they register, as a scene file's button bindings do.

#include "engine/component.hpp"
#include "engine/value.hpp"

#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace shell {

// Calls the registered operation; false when the component is gone, or (with a log line) when its
// type registers no such operation or the argument does not fit.
bool CallOperation(engine::Component* component, std::string_view operation,
                   const engine::Value& argument = {});
// The type name the component was registered under ("" for a type made only in code).
std::string_view TypeNameOf(const engine::Component& component);
// The first component of the object registered under this type name, or null.
engine::Component* FindComponentOfType(const engine::SceneObject& object, std::string_view typeName);
// Every component registered under this type name in the subtree, inactive objects included.
std::vector<engine::Component*> ComponentsOfType(const engine::SceneObject& root, std::string_view typeName);

} // namespace shell

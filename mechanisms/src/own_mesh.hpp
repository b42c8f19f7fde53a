#pragma once

#include "engine/render/mesh.hpp"
#include "engine/scene_object.hpp"

#include <memory>

namespace mechanisms::detail {

// A new mesh shown by the object's own filter and renderer (added when the scene gave none): the
// screen-filling effects build their geometry in it.
inline engine::MeshPtr giveOwnMesh(engine::SceneObject& object) {
    auto* filter = object.getComponent<engine::MeshFilter>();
    if (!filter) {
        filter = &object.addComponent<engine::MeshFilter>();
    }
    if (!object.getComponent<engine::MeshRenderer>()) {
        object.addComponent<engine::MeshRenderer>();
    }
    filter->mesh = std::make_shared<engine::Mesh>();
    return filter->mesh;
}

} // namespace mechanisms::detail

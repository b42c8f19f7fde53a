/*
 * Implements a node of the scene tree, which owns its children and components, and the part of
 * Component that depends on its object. Lookups and matrices are worked out from the tree on each
 * call, with nothing cached here. Changes of activation, parent or components go through the
 * World, which is told after the object's own flags and fields are up to date.
 */
#include "engine/scene_object.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then components, so that nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    world_->objectActivationChanged(*this);
}

// Only the root's flag counts: an object takes its persistence from the root it currently hangs
// under.
bool SceneObject::isPersistent() const {
    const SceneObject* o = this;
    while (o->parent_) {
        o = o->parent_;
    }
    return o->persistentRoot_;
}

// A copy of the list, so a caller may reparent or remove children while walking it. The pointers
// themselves do not keep the children alive.
std::vector<SceneObject*> SceneObject::children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) {
        out.push_back(c.get());
    }
    return out;
}

void SceneObject::setParent(SceneObject* parent) {
    world_->reparent(*this, parent);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) {
        o = o->parent_;
    }
    return o;
}

// Walks one path part at a time: "Panel/Title" takes the first direct child named Panel, then its
// child Title. A second Panel is not tried if the first has no Title. Objects about to be
// destroyed are passed over.
SceneObject* SceneObject::findChild(std::string_view pathOrName) const {
    const SceneObject* current = this;
    while (!pathOrName.empty() && current) {
        const auto slash = pathOrName.find('/');
        const std::string_view part = pathOrName.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : current->children_) {
            if (c->name_ == part && !c->destroyRequested_) {
                next = c.get();
                break;
            }
        }
        current = next;
        pathOrName = slash == std::string_view::npos ? std::string_view{} : pathOrName.substr(slash + 1);
    }
    // An empty path never leaves this object, and that counts as nothing found.
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

// Depth first, starting with this object. One that is about to be destroyed is not returned, but
// its children are still searched.
SceneObject* SceneObject::findInSubtree(std::string_view name) {
    if (name_ == name && !destroyRequested_) {
        return this;
    }
    for (auto& c : children_) {
        if (auto* found = c->findInSubtree(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Mat4 SceneObject::localMatrix() const {
    return Mat4::trs(transform_.localPosition, transform_.localEulerAngles, transform_.localScale);
}

Mat4 SceneObject::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 SceneObject::worldPosition() const {
    return worldMatrix().translation();
}

// The position is converted into the parent's space: under an unrotated, unscaled parent at x =
// 10, world x = 12 is stored as local x = 2.
void SceneObject::setWorldPosition(Vec3 position) {
    transform_.localPosition =
        parent_ ? parent_->worldMatrix().inverseAffine().transformPoint(position) : position;
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo* type, bool wantsUpdate) {
    Component& ref = *component;
    ref.object_ = this;
    ref.type_ = type;
    ref.wantsUpdate_ = wantsUpdate;
    // The component lives on the heap, so ref stays valid when the vector takes ownership or
    // grows.
    components_.push_back(std::move(component));
    world_->componentAdded(ref);
    return ref;
}

World& Component::world() const {
    return object_->world();
}
const std::string& Component::objectName() const {
    return object_->name();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    object_->world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !destroyRequested_;
}

} // namespace engine

/*
 * Holds the scene as a tree in which each node owns its child nodes and its components, while the
 * link to the parent and the pointers handed out by lookups own nothing. A component enters
 * through addComponent, which builds it and passes it to attach along with its type information
 * and whether it needs per-frame updates. The templates below find components again by dynamic
 * type, on one node or down a subtree, skipping those marked destroyed and, unless asked
 * otherwise, inactive branches.
 */
#pragma once
// A node of the scene tree: name, active flag, parent and children, placement, components.

#include "engine/component.hpp"
#include "engine/transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class SceneObject : public Object {
public:
    explicit SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isDestroyed() const { return destroyRequested_; }
    // Only sets the flag: the object stays in its parent's list, and the component searches below
    // do not test it.
    void destroyRequestedMark() { destroyRequested_ = true; }
    bool isPersistent() const; // survives scene changes (its root was marked)

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    // The index is not checked and must be below childCount().
    SceneObject* child(std::size_t index) const { return children_[index].get(); }
    std::vector<SceneObject*> children() const;
    // Moves this object under another parent (null: to the root of its scene).
    void setParent(SceneObject* parent);
    SceneObject* root();

    // Direct child by name, or a path of names separated by "/".
    SceneObject* findChild(std::string_view pathOrName) const;
    // First object of this subtree (this included) with the name; inactive ones too.
    SceneObject* findInSubtree(std::string_view name);
    std::string path() const; // names from the root, joined by "/"

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    RectData& rect() { return rect_; }
    const RectData& rect() const { return rect_; }
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 position);

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    std::size_t componentCount() const { return components_.size(); }
    Component* component(std::size_t index) const { return components_[index].get(); }

    // Adds a component made elsewhere (the scene loader's factories).
    Component& attach(std::unique_ptr<Component> component, const TypeInfo* type, bool wantsUpdate);

private:
    friend class World;

    World* world_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    RectData rect_;
    bool activeSelf_ = true;
    // Stored rather than worked out on reading, so a change of active flag or parent must refresh
    // it through the subtree, or the searches below act on a stale value.
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool persistentRoot_ = false;
};

// Whether a component class overrides update(): only those enter the per-frame list.
template <class T>
constexpr bool overridesUpdate() {
    // &T::update has the type of the class that declares update, so a T that merely inherits it
    // from Component compares equal and gives false. An override in a class between Component and
    // T gives true for T as well. An overloaded update in T would make the expression ambiguous
    // and fail to compile.
    return !std::is_same_v<decltype(&T::update), decltype(&Component::update)>;
}

const TypeInfo* findTypeInfo(const std::type_info& type);

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move, which leaves the local pointer null; the component itself stays at
    // the same address.
    T& ref = *component;
    attach(std::move(component), findTypeInfo(typeid(T)), overridesUpdate<T>());
    return ref;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_) {
        if (c->isDestroyed()) {
            continue;
        }
        // The cast also matches classes derived from T, so asking for a base class gives the first
        // fitting component in list order.
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (auto* t = getComponent<T>()) {
        return t;
    }
    // Depth first: a match in the first child's grandchildren wins over one on the second child
    // itself.
    for (const auto& child : children_) {
        if (auto* t = child->getComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) {
        return out;
    }
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) {
            out.push_back(t);
        }
    }
    for (const auto& child : children_) {
        // Results are copied up one level at a time, so a match three levels down is copied three
        // times; prefer not to call this every frame on deep trees.
        auto more = child->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

template <class T>
T* Component::getComponent() const {
    // object_ is not checked, so the component must already belong to an object; addComponent runs
    // T's constructor before attach.
    return object_->getComponent<T>();
}

} // namespace engine

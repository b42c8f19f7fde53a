#pragma once
// Safe handles: an index into one table of live engine objects plus a generation.
// A handle to a destroyed object reads as null, so a callback arriving after its scene is gone
// finds nothing instead of freed memory. Index 0 is never used, so a default handle is null.

#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool operator==(const HandleId&) const = default;
};
HandleId registerObject(Object* object);
void releaseObject(HandleId id);
Object* resolve(HandleId id);
std::size_t liveObjectCount();
} // namespace detail

// Base of everything a handle can name (scene objects and components).
class Object {
public:
    Object() : id_(detail::registerObject(this)) {}
    virtual ~Object() { detail::releaseObject(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    detail::HandleId handleId() const { return id_; }

private:
    detail::HandleId id_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {
        if (object) {
            id_ = object->handleId();
        }
    }
    Handle(T& object) : id_(object.handleId()) {}
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : id_(other.id()) {}

    // Checked conversion: null when the object is not a T.
    static Handle fromId(detail::HandleId id) {
        Handle h;
        if (auto* p = dynamic_cast<T*>(detail::resolve(id))) {
            h.id_ = p->handleId();
        }
        return h;
    }

    T* get() const { return id_.index == 0 ? nullptr : static_cast<T*>(detail::resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isNull() const { return get() == nullptr; }
    void reset() { id_ = {}; }

    detail::HandleId id() const { return id_; }
    bool operator==(const Handle& other) const { return id_ == other.id_; }

private:
    detail::HandleId id_{};
};

// Handle to U from a handle to a base type; null when the object is not a U.
template <class U, class T>
Handle<U> handleCast(const Handle<T>& h) {
    return Handle<U>::fromId(h.id());
}

} // namespace engine

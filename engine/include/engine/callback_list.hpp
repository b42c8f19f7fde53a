#pragma once
// Registered callbacks (frame hooks, destroy listeners) and the tokens that remove them.
//
//   engine::ScopedSubscription hook = app.addHook(FrameStage::Render, [](float) {...});
//   // the hook runs each frame until `hook` goes out of scope (or hook.reset())
//
// A Subscription is a plain token: removing it removes the callback, dropping it keeps the
// callback for the life of the list. A ScopedSubscription removes it when it goes. Either is
// safe to remove after the list itself is gone. The list never changes under its walker: a
// callback removed during a walk is not called again, one added during a walk first runs in the
// next walk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
class CallbackRegistry {
public:
    virtual ~CallbackRegistry() = default;
    virtual void remove(std::uint64_t id) = 0;
    virtual bool contains(std::uint64_t id) const = 0;
};
} // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::CallbackRegistry> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}

    void remove() {
        if (auto r = registry_.lock()) {
            r->remove(id_);
        }
        registry_.reset();
    }
    bool active() const {
        auto r = registry_.lock();
        return r && r->contains(id_);
    }

private:
    std::weak_ptr<detail::CallbackRegistry> registry_;
    std::uint64_t id_ = 0;
};

class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Subscription s) : subscription_(std::move(s)) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept : subscription_(std::move(other.subscription_)) {
        other.subscription_ = {};
    }
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            subscription_.remove();
            subscription_ = std::move(other.subscription_);
            other.subscription_ = {};
        }
        return *this;
    }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ~ScopedSubscription() { subscription_.remove(); }

    void reset() { subscription_.remove(); }
    bool active() const { return subscription_.active(); }

private:
    Subscription subscription_;
};

template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    Subscription add(Callback callback) {
        const std::uint64_t id = core_->nextId++;
        auto& target = core_->walking > 0 ? core_->added : core_->entries;
        target.push_back({id, std::move(callback), false});
        return {core_, id};
    }

    void invoke(Args... args) {
        auto core = core_; // a callback may drop the list's owner
        ++core->walking;
        const std::size_t count = core->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto& entry = core->entries[i];
            if (!entry.removed) {
                entry.callback(args...);
            }
        }
        if (--core->walking == 0) {
            core->settle();
        }
    }

    std::size_t size() const {
        std::size_t n = 0;
        for (const auto* list : {&core_->entries, &core_->added}) {
            for (const auto& e : *list) {
                n += e.removed ? 0 : 1;
            }
        }
        return n;
    }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool removed;
    };

    struct Core : detail::CallbackRegistry {
        std::vector<Entry> entries;
        std::vector<Entry> added; // during a walk
        std::uint64_t nextId = 1;
        int walking = 0;

        void remove(std::uint64_t id) override {
            for (auto* list : {&entries, &added}) {
                for (auto& e : *list) {
                    if (e.id == id) {
                        e.removed = true;
                    }
                }
            }
            if (walking == 0) {
                settle();
            }
        }
        bool contains(std::uint64_t id) const override {
            for (const auto* list : {&entries, &added}) {
                for (const auto& e : *list) {
                    if (e.id == id && !e.removed) {
                        return true;
                    }
                }
            }
            return false;
        }
        // After the walk: removed entries go, added ones join.
        void settle() {
            std::erase_if(entries, [](const Entry& e) { return e.removed; });
            for (auto& e : added) {
                if (!e.removed) {
                    entries.push_back(std::move(e));
                }
            }
            added.clear();
        }
    };

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

} // namespace engine

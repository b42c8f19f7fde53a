#pragma once
// Routines: C++20 coroutines that wait across frames, owned by a host component.
//
//   engine::Routine Countdown::run() {
//       co_await engine::WaitForSeconds{5};          // game time
//       co_await engine::WaitUntil{[this] { return ready_; }};
//       co_await engine::NextFrame{};
//       co_await otherRoutine();                     // runs it and waits for its end
//   }
//   startRoutine(run());
//
// A routine runs at once until its first wait. Every wait resumes at the earliest in the next
// frame, in the routine step of the frame (after the updates), once its condition holds. A routine
// ends with its host: when the host component is destroyed or its object is deactivated, or when
// stopped through its handle. An exception escaping a routine is logged and ends that routine.

#include "engine/component.hpp"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

struct NextFrame {};
struct WaitForSeconds {
    double seconds;
};
struct WaitForSecondsRealtime {
    double seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

// Base of custom wait conditions: the routine waits while keepWaiting() answers true.
class WaitCondition {
public:
    virtual ~WaitCondition() = default;
    virtual bool keepWaiting() = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct State {
        std::function<bool()> ready; // the current wait; resume when it answers true
        bool done = false;
        bool stopped = false;
        std::uint64_t childId = 0;
    };

    struct promise_type {
        std::shared_ptr<State> state = std::make_shared<State>();
        std::uint64_t id = 0;
        Component* host = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { state->done = true; }
        void unhandled_exception();

        struct Awaiter {
            std::function<bool()> ready;
            State* state;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) { state->ready = std::move(ready); }
            void await_resume() const noexcept {}
        };

        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitForSeconds wait);
        Awaiter await_transform(WaitForSecondsRealtime wait);
        Awaiter await_transform(WaitUntil wait);
        Awaiter await_transform(WaitWhile wait);
        Awaiter await_transform(Routine child);
        template <class W>
        requires std::is_base_of_v<WaitCondition, std::decay_t<W>> Awaiter await_transform(W&& wait) {
            auto shared = std::make_shared<std::decay_t<W>>(std::forward<W>(wait));
            return waitFor([shared] { return !shared->keepWaiting(); });
        }
        Awaiter waitFor(std::function<bool()> condition);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();

    RoutineHandle start(Component& host, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& host);
    bool isRunning(RoutineHandle handle) const;
    // Resumes every routine whose wait is over; called once per frame.
    void resumeReady();
    void clear();
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id;
        engine::Handle<Component> host;
        Routine::Handle coroutine;
        std::shared_ptr<Routine::State> state;
    };
    void resume(Entry& e);
    void destroyEntry(std::size_t index);
    Entry* findEntry(std::uint64_t id);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

} // namespace engine

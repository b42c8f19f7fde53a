/*
 * Runs coroutines that belong to components and wait for a frame, a time, a condition or another
 * routine. await_transform turns each kind of wait into a condition, and resumeReady resumes the
 * coroutines whose condition holds. Both sides share a state object that says whether the routine
 * is done or stopped and which child it waits for. Stopping just sets a flag; the coroutine frame
 * is destroyed later, in the sweep at the end of resumeReady or in clear, so a routine can stop
 * itself while it runs.
 */
#include "engine/routine.hpp"

#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"

#include <exception>

namespace engine {
namespace {
// Frame times add up in floating point; a wait of exactly n frames must not slip by one.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// Rethrows the current exception to learn its type. Since it is logged and not passed on, an error
// ends this routine alone, and marking it done lets a waiting parent continue.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("A routine ended with an error: ") + e.what());
    } catch (...) {
        Log::error("A routine ended with an unknown error");
    }
    state->done = true;
}

Routine::promise_type::Awaiter Routine::promise_type::waitFor(std::function<bool()> condition) {
    // Captured when the wait begins, so that no wait ends in the frame it started in, even if its
    // condition already holds.
    const auto frame = Time::frameCount();
    return Awaiter{
        [frame, condition = std::move(condition)] { return Time::frameCount() > frame && condition(); },
        state.get()};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    return waitFor([] { return true; });
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds wait) {
    // The end is fixed once, here. A wait of 0.5 begun at 2.0 ends at 2.5, and with the epsilon a
    // clock at 2.4999999 already counts as there.
    const double until = Time::time() + wait.seconds;
    return waitFor([until] { return Time::time() + kTimeEpsilon >= until; });
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime wait) {
    const double until = Time::realtimeSinceStartup() + wait.seconds;
    return waitFor([until] { return Time::realtimeSinceStartup() + kTimeEpsilon >= until; });
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil wait) {
    return waitFor(std::move(wait.condition));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitWhile wait) {
    return waitFor([c = std::move(wait.condition)] { return !c(); });
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine child) {
    // With no valid child, or no host to start it on, there is nothing to wait for, so the
    // condition is simply true.
    if (!child.valid() || !host) {
        return Awaiter{[] { return true; }, state.get()};
    }
    // Taken before the move empties child. The condition holds its own share of the state and can
    // read it after the child's frame is gone.
    auto childState = child.handle_.promise().state;
    // start runs the child up to its first wait. The id is kept so that stop can follow it from
    // parent to child.
    state->childId = host->world().routines().start(*host, std::move(child)).id;
    // The child may have finished already; then the parent goes on in the next frame.
    return waitFor([childState] { return childState->done || childState->stopped; });
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

// ---- scheduler ------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    clear();
}

RoutineHandle RoutineScheduler::start(Component& host, Routine routine) {
    // The scheduler owns the frame from here on, and destroyEntry frees it.
    Routine::Handle h = routine.release();
    if (!h) {
        return {};
    }
    const std::uint64_t id = nextId_++;
    h.promise().id = id;
    h.promise().host = &host;
    auto state = h.promise().state;
    // Listed before it is resumed, because the routine may start or stop others before its first
    // wait.
    entries_.push_back({id, engine::Handle<Component>(host), h, state});
    // Runs at once until the first wait.
    h.resume();
    if (state->done) {
        state->stopped = true; // finished already: let the next pass drop it
    }
    return {id};
}

RoutineScheduler::Entry* RoutineScheduler::findEntry(std::uint64_t id) {
    for (auto& e : entries_) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    std::uint64_t id = handle.id;
    // Stopping a routine also stops the routine it is waiting for.
    while (id != 0) {
        Entry* e = findEntry(id);
        // Also ends the walk when the child has finished and been dropped: childId still names it,
        // but ids are not handed out twice.
        if (!e || e->state->stopped) {
            return;
        }
        e->state->stopped = true;
        id = e->state->childId;
    }
}

void RoutineScheduler::stopAll(const Component& host) {
    for (auto& e : entries_) {
        // Entries whose component no longer exists are stopped along the way.
        if (e.host.get() == &host || e.host.isNull()) {
            e.state->stopped = true;
        }
    }
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    for (const auto& e : entries_) {
        if (e.id == handle.id) {
            return !e.state->stopped && !e.state->done;
        }
    }
    return false;
}

void RoutineScheduler::resumeReady() {
    // Fixed before the loop, so routines started during this pass are first checked in the next
    // one.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copies: resuming may start routines and grow the list.
        const auto state = entries_[i].state;
        const auto coroutine = entries_[i].coroutine;
        if (state->stopped || state->done) {
            continue;
        }
        Component* host = entries_[i].host.get();
        if (!host || host->isDestroyed() || host->object().isDestroyed() ||
            !host->object().activeInHierarchy()) {
            // An inactive host ends the routine for good; it does not continue when the object is
            // activated again.
            state->stopped = true;
            continue;
        }
        if (state->ready && state->ready()) {
            // Cleared before resuming, since the coroutine may set its next condition while it
            // runs.
            state->ready = nullptr;
            coroutine.resume();
        }
    }
    // Drop what has ended, outside of any resumption.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].state->stopped || entries_[i].state->done) {
            destroyEntry(i);
        }
    }
}

void RoutineScheduler::destroyEntry(std::size_t index) {
    // Copied and erased first: destroying the frame runs the destructors of its locals, and the
    // list must be in order if they call the scheduler.
    Entry e = entries_[index];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    e.state->stopped = true;
    e.coroutine.destroy();
}

void RoutineScheduler::clear() {
    // The list is tested afresh each time, so entries added during a destruction are removed too.
    while (!entries_.empty()) {
        destroyEntry(entries_.size() - 1);
    }
}

} // namespace engine

namespace engine {

RoutineHandle Component::startRoutine(Routine routine) {
    return world().routines().start(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    world().routines().stop(handle);
}
void Component::stopAllRoutines() {
    world().routines().stopAll(*this);
}

} // namespace engine

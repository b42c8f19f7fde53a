/*
 * Fires an event in two passes: first the stored bindings, then the listeners, which get the
 * event's value unconverted.
 */
#include "engine/event.hpp"

#include "engine/log.hpp"
#include "engine/reflection.hpp"

namespace engine {

void ScriptEvent::invoke(const Value& eventValue) const {
    // Copies, so that a handler may rebind the event while it runs.
    const auto bindings = bindings_;
    for (const auto& b : bindings) {
        Component* target = b.target.get();
        if (!target || !b.operation) {
            continue;
        }
        Value arg;
        // A binding's own argument wins over the event's value; a failed conversion skips this
        // binding only, and the rest still run.
        if (!coerceValue(b.hasArgument ? b.argument : eventValue, b.operation->arg, arg)) {
            Log::error("Event binding to " + b.operation->name + " skipped: it takes " +
                       argKindName(b.operation->arg));
            continue;
        }
        b.operation->invoke(*target, arg);
    }
    const auto listeners = listeners_;
    for (const auto& l : listeners) {
        l(eventValue);
    }
}

} // namespace engine

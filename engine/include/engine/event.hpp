#pragma once
// A bindable event: persistent bindings to operations of components (from scene files), and
// listeners added in code. A button's click and a slider's value change are ScriptEvents.

#include "engine/handle.hpp"
#include "engine/value.hpp"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Component;
struct OperationInfo;

struct EventBinding {
    Handle<Component> target;
    const OperationInfo* operation = nullptr;
    Value argument;           // the fixed argument given in the file, if any
    bool hasArgument = false; // otherwise the event's own value is passed (a slider's value)
};

class ScriptEvent {
public:
    // Bindings whose target is gone are skipped; listeners are called after the bindings.
    void invoke(const Value& eventValue = {}) const;

    void addBinding(EventBinding binding) { bindings_.push_back(std::move(binding)); }
    void addListener(std::function<void(const Value&)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void removeAllListeners() { listeners_.clear(); }
    const std::vector<EventBinding>& bindings() const { return bindings_; }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<EventBinding> bindings_;
    std::vector<std::function<void(const Value&)>> listeners_;
};

} // namespace engine

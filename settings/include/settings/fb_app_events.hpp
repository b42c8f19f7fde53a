#pragma once
// Keeps the social-network app-events service initialised and the application activated: on
// creation, and each time the application comes back from a pause (going to the background
// reports nothing).

#include "engine/component.hpp"

namespace settings {

class FbAppEvents : public engine::Component {
protected:
    void awake() override;
    void onApplicationPause(bool paused) override;
};

// Registers the reporting components with the scene files' type registry (idempotent).
void registerReportingTypes();

} // namespace settings

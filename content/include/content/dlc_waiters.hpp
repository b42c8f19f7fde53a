#pragma once
// Wait conditions for routines: wait while a package half is not ready.
//
//   WaitForDLCAmorceDataReady wait(id);
//   co_await wait;                       // ends when the half is ready ...
//   if (wait.hasFailed()) { ... }        // ... or check failure each frame yourself

#include "engine/routine.hpp"

#include <string>

namespace content {

class WaitForDLCAmorceDataReady : public engine::WaitCondition {
public:
    explicit WaitForDLCAmorceDataReady(std::string dlcId) : m_dlcId(std::move(dlcId)) {}
    bool keepWaiting() override;
    bool hasFailed() const;

    std::string m_dlcId;
};

class WaitForDLCFullDataReady : public engine::WaitCondition {
public:
    explicit WaitForDLCFullDataReady(std::string dlcId) : m_dlcId(std::move(dlcId)) {}
    bool keepWaiting() override;
    bool hasFailed() const;

    std::string m_dlcId;
};

} // namespace content

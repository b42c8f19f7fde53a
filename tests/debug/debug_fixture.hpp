#pragma once
// A headless application with a display, the audio engine and the reporting, the debug panel enabled
// and the debug options made as the launcher makes them; small scenes hold a guided or a soundscape
// meditation controller, and the rating prompt's template is there.

#include "core/game_manager.hpp"
#include "debug/debug_options.hpp"
#include "services/debug_panel/debug_panel.hpp"
#include "test_support/headless_app.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace debug_test {

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    core::GameManager& game() { return core::GameManager::Instance(); }
    services::debug_panel::DebugPanel& panel() { return services::debug_panel::DebugPanel::Instance(); }
    debug::DebugOptions& options() { return *debug::DebugOptions::Current; }
    engine::testing::Harness& harness() { return app_->harness(); }

    // A new progress record (the save file removed), initialised.
    void freshRecord();
    // Opens a guided meditation of travel 0, step `step` (or a soundscape linked to it) and runs its
    // first frame.
    void openGuided(int step);
    void openSoundscape(int linkedStep);
    void openEmpty();
    // SavedData.json as written.
    nlohmann::json saved() const;

    std::filesystem::path content_;
    std::unique_ptr<test_support::HeadlessApp> app_;
};

} // namespace debug_test

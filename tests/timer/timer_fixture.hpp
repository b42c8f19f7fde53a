#pragma once
// A headless application with the audio engine, a package bucket reached through the storage client,
// and the timer's built-in scene files (with the templates they place) read from assets/.

#include "content_fixture.hpp"
#include "core/game_manager.hpp"
#include "engine/render/display.hpp"
#include "timer/ulo_timer_meditation_scene.hpp"
#include "timer/ulo_timer_scene.hpp"
#include "timer/ulo_timer_selection_btn.hpp"

#include <memory>
#include <string>

namespace timer_test {

// Timer packages of the catalogue: the first soundscape of the Sahara, and the second one.
inline constexpr const char* kSahara1 = "87354e13-9408-454d-89f2-c5278970cd68";
inline constexpr const char* kSahara2 = "27c5fdab-0895-4713-9876-f1eaba68f74e";

class TimerTest : public content_test::PackageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    core::GameManager& game() { return core::GameManager::Instance(); }
    engine::testing::Harness& harness() { return *harness_; }

    // Opens the selection scene and runs its first frames.
    timer::UloTimerScene* openSelection();
    timer::UloTimerMeditationScene* openMeditation(const std::string& sceneName);
    void closeScene();

    engine::SceneObject* object(const std::string& name) const { return harness_->find(name); }
    timer::UloTimerSelectionBtn* timerButton(int travel, int soundscape) const;
    void select(int travel, int soundscape);
    int posted(const std::string& event) const { return captured(audio::CallKind::Post, event); }
    int logCount(const std::string& fragment) const;
    void setNetwork(bool on);
    std::string requestedScene() const;

    std::filesystem::path content_;
    std::unique_ptr<engine::Display> display_;
};

} // namespace timer_test

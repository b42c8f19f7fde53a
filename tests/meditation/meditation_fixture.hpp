#pragma once
// A headless application with the audio engine, the reporting and a small meditation scene wired
// as a travel's scenes are: pause, resume and stop buttons, the quit panel with its confirm
// control, the sand hill and the fade image. The shared state is set as the map leaves it.

#include "core/game_manager.hpp"
#include "mechanisms/sand_effect.hpp"
#include "meditation/my_meditation_scene.hpp"
#include "meditation/my_travel_meditation_scene.hpp"
#include "test_support/headless_app.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace meditation_test {

class MeditationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    core::GameManager& game() { return core::GameManager::Instance(); }
    engine::testing::Harness& harness() { return app_->harness(); }
    audio::Engine& sound() { return app_->audio(); }

    // A new progress record (the save file removed), initialised.
    void freshRecord();
    // What the map writes before it requests a guided step (event names of travel T, step S).
    void selectStep(int travel, int step,
                    core::MediatationLength length = core::MediatationLength::E_SIX_MINUTES);
    // What a soundscape button writes.
    void selectSoundscape(int travel, int linkedStep,
                          core::MediatationLength length = core::MediatationLength::E_SIX_MINUTES);
    // Marks steps 0 .. count-1 of a travel played once for `seconds` each, and the next one open.
    void playSteps(int travel, int count, float seconds = 600);

    // Opens the guided (or soundscape) test scene and runs its first frame.
    meditation::MyTravelMeditationScene* openGuided();
    meditation::MyMeditationScene* openSoundscape();
    void closeScene();
    void marker(meditation::MeditationScene& scene, const std::string& label);

    engine::SceneObject* object(const std::string& name) const { return app_->harness().find(name); }
    bool active(const std::string& name) const;
    mechanisms::SandEffect* sand() const;
    int posted(const std::string& event) const;
    std::vector<std::string> switchStates(const std::string& group) const;
    float lastParameter(const std::string& name) const;
    // The scene last requested through the screen manager (the loading scene is not there).
    std::string requestedScene() const;
    int logCount(const std::string& fragment) const;
    // Screen-and-event actions, app-event names, and screen views reported so far.
    std::vector<std::string> actions() const;
    std::vector<std::string> appEvents() const;
    std::vector<std::string> screenViews() const;
    std::int64_t valueOf(const std::string& action) const; // the last report's value, -1 without

    std::filesystem::path content_;
    std::unique_ptr<test_support::HeadlessApp> app_;
};

} // namespace meditation_test

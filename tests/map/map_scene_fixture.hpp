#pragma once
// A headless application with the audio engine and a small map scene ("TestMap") wired as a travel's
// map is: seven step buttons and a bonus step, the path, six soundscapes, the length buttons, play,
// journal and sand, the seasons and the two bonus touch targets. A travel's real first half (and
// full half on request) can be put on the device from the built bucket, so its voices really play.

#include "core/game_manager.hpp"
#include "map/map_scene.hpp"
#include "map/step_btn.hpp"
#include "test_support/headless_app.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace map_test {

class MapSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return app_->harness(); }
    audio::Engine& sound() { return app_->audio(); }
    core::GameManager& game() { return core::GameManager::Instance(); }

    // A new progress record, initialised (so what a test sets before opening a map stays).
    void freshRecord();
    // The travel the next map opens; its first half is put on the device when the build made it.
    void selectTravel(int travel, bool withFullHalf = false);
    // True when the built bucket is there (the voices can then be posted for real).
    static bool haveBuiltBucket();
    // Opens "TestMap" and runs the frame of its start.
    void openMap();
    void closeMap();
    map::MapScene* map() const { return map::MapScene::Instance(); }
    map::StepBtn* step(int index) const;
    engine::SceneObject* object(const std::string& name) const { return app_->harness().find(name); }
    // Marks steps 0 .. count-1 played (and shown), and the next one open.
    void playSteps(int travel, int count);

    int posted(const std::string& event) const;
    std::vector<std::string> switchStates(const std::string& group) const;
    bool saveFileExists() const;
    // True once the scene was requested through the loading scene (within a second).
    bool requested(const std::string& scene);

    std::filesystem::path content_;
    std::unique_ptr<test_support::HeadlessApp> app_;
};

// The scene text of the test map.
std::string TestMapScene();

} // namespace map_test

#pragma once
// A headless application with the audio engine and a bank holding every sound the map's set pieces
// post (short tones; the voices last two seconds), and small maps that carry one set piece each:
// the sword in the stone, the bear spirit or the lungs of the Earth, wired as the travel maps are.

#include "core/game_manager.hpp"
#include "map/map_scene.hpp"
#include "test_support/headless_app.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace mechanisms_test {

class SetPiecesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return app_->harness(); }
    core::GameManager& game() { return core::GameManager::Instance(); }
    map::MapScene* map() const { return map::MapScene::Instance(); }
    engine::SceneObject& object(const std::string& name) const;
    bool shown(const std::string& name) const { return object(name).activeSelf(); }
    float alpha(const std::string& name) const;
    engine::Color color(const std::string& name) const;

    // Opens a small map of the travel (3: the sword, 6: the bear, 4: the lungs) and runs the frame of
    // its start. Events the bank should not know can be left out of it before.
    void openMap(int travel);
    void closeMap();
    // Marks steps 0 .. count-1 of the travel played once, the last of them played last.
    void playSteps(int travel, int count);
    // As when the guided meditation of `step` was the last scene opened before the map.
    void backFrom(int travel, int step);
    void advance(double seconds) { app_->harness().advance(seconds); }
    bool tap(const std::string& name) { return app_->harness().tap(name); }

    int posted(const std::string& event) const;
    // The engine's clock when the event was first posted, or -1.
    double postedAt(const std::string& event) const;
    double audioTime() const { return app_->audio().time(); }
    std::vector<std::string> switchStates(const std::string& group) const;
    int stops() const;
    void clearCapture() { app_->audio().clearCaptureLog(); }

    std::vector<std::string> m_missingEvents; // left out of the bank

private:
    void loadBank();

    std::filesystem::path content_;
    std::unique_ptr<test_support::HeadlessApp> app_;
    bool bankLoaded_ = false;
};

} // namespace mechanisms_test

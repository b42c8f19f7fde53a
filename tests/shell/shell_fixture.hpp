#pragma once
// A headless application with the audio engine installed, a fresh catalogue and navigator, and a
// content folder holding the real loading scene and veil template beside small stand-in scenes.

#include "audio/engine.hpp"
#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "shell/base_scene.hpp"
#include "shell/button_base.hpp"
#include "shell/loading_manager.hpp"
#include "shell/screen_manager.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace shell_test {

inline constexpr const char* kHimalayas = "85d25149-3f62-4220-bade-3a985806ad36";
inline constexpr const char* kTimerSahara1 = "87354e13-9408-454d-89f2-c5278970cd68";

// A scene controller with the veil and the standard idle rule (or the activity's).
class VeilScene : public shell::BaseScene {
public:
    bool m_activity = false;
    void awake() override { SetupDarkScreen(); }
    void update() override { m_activity ? Update_ActivityScene() : Update(); }
    static void reflect(engine::TypeBuilder<VeilScene>& t) {
        reflectBaseScene(t);
        t.field("m_activity", &VeilScene::m_activity);
    }
};

// A squeezed button that counts its hooks.
class CountingButton : public shell::ButtonBase {
public:
    int middles = 0;
    int ends = 0;
    void OnMiddleEvent() override { ++middles; }
    void OnEndEvent() override { ++ends; }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return *harness_; }
    std::string activeScene() { return harness_->scenes().activeSceneName(); }
    shell::LoadingManager* loading() { return harness_->world().findComponent<shell::LoadingManager>(); }
    content::DlcData& data(const std::string& id) { return *content::DLCManager::Instance().getDlcData(id); }
    void selectTravel(int index, const std::string& id);
    void setNetwork(bool reachable);
    // Runs frames until the scene is active; false after maxSeconds.
    bool runUntilScene(const std::string& name, double maxSeconds = 10);
    int posted(const std::string& name) const;
    // Log lines (since the start of the test) that contain the text.
    int logLines(const std::string& fragment) const;

    std::filesystem::path content_;
    std::unique_ptr<audio::Engine> audio_;
    std::unique_ptr<engine::testing::Harness> harness_;
    std::unique_ptr<engine::Display> display_; // delivers touches to the interface
};

} // namespace shell_test

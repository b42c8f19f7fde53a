#pragma once
// The home scene's controllers in a small home scene of their own: stand-ins, registered under the
// names of the real travel panels, stones, particle controllers, title animation and download panel,
// record what the controllers ask of them. The real loading scene stands between the scenes.

#include "audio/engine.hpp"
#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "services/reporting/reporting.hpp"
#include "shell/main_menu_canvas.hpp"
#include "shell/main_scene.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace home_test {

inline constexpr const char* kAmazon = "ffe22743-4a84-4d74-86d6-7fb7bc3047fb";
inline constexpr const char* kHimalayas = "85d25149-3f62-4220-bade-3a985806ad36";
inline constexpr const char* kTimerSahara1 = "87354e13-9408-454d-89f2-c5278970cd68";

struct FakeTravelPanel : engine::Component {
    int shows = 0;
    int hides = 0;
    bool shown = false;
    void Show() { ++shows, shown = true; }
    void Hide() { ++hides, shown = false; }
    static void reflect(engine::TypeBuilder<FakeTravelPanel>& t) {
        t.operation("Show", &FakeTravelPanel::Show).operation("Hide", &FakeTravelPanel::Hide);
    }
};

struct FakeZenStone : engine::Component {
    bool selected = false;
    int stops = 0;
    void StartSelected() { selected = true; }
    void StopSelected() { selected = false, ++stops; }
    static void reflect(engine::TypeBuilder<FakeZenStone>& t) {
        t.operation("StartSelected", &FakeZenStone::StartSelected)
            .operation("StopSelected", &FakeZenStone::StopSelected);
    }
};

// Hides itself at its start, as the real one does; only a later Show() shows it.
struct FakeParticleController : engine::Component {
    bool shown = true;
    int shows = 0;
    void start() override { shown = false; }
    void Show() { shown = true, ++shows; }
    void Hide() { shown = false; }
    static void reflect(engine::TypeBuilder<FakeParticleController>& t) {
        t.operation("Show", &FakeParticleController::Show).operation("Hide", &FakeParticleController::Hide);
    }
};

struct FakeTitleAnimation : engine::Component {
    int starts = 0;
    void StartAnimation() { ++starts; }
    static void reflect(engine::TypeBuilder<FakeTitleAnimation>& t) {
        t.operation("StartAnimation", &FakeTitleAnimation::StartAnimation);
    }
};

struct FakeDownloadPanel : engine::Component {
    std::vector<std::string> shownFor;
    int hides = 0;
    void Show(const std::string& dlcId) {
        shownFor.push_back(dlcId);
        object().setActive(true);
    }
    void Hide() { ++hides; }
    static void reflect(engine::TypeBuilder<FakeDownloadPanel>& t) {
        t.operation("Show", &FakeDownloadPanel::Show).operation("Hide", &FakeDownloadPanel::Hide);
    }
};

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return *harness_; }
    std::string activeScene() { return harness_->scenes().activeSceneName(); }
    // Loads the home scene and runs its first frame.
    shell::MainScene& openHome();
    shell::MainMenuCanvas& canvas();
    engine::SceneObject& object(const std::string& name);
    bool active(const std::string& name) { return object(name).activeInHierarchy(); }
    template <class T>
    T& component(const std::string& objectName) {
        T* c = object(objectName).getComponent<T>();
        EXPECT_NE(c, nullptr) << objectName;
        return *c;
    }
    FakeTravelPanel& panel(int presentation) {
        return component<FakeTravelPanel>("Panel" + std::to_string(presentation + 1));
    }
    FakeZenStone& stone(int travel) { return component<FakeZenStone>("Stone" + std::to_string(travel)); }
    content::DlcData& data(const std::string& id) { return *content::DLCManager::Instance().getDlcData(id); }
    void setNetwork(bool reachable);
    bool runUntilScene(const std::string& name, double maxSeconds = 10);
    int posted(const std::string& name) const;
    int switches(const std::string& group, const std::string& state) const;
    // Screen-and-event reports with this field value (a screen name or an action).
    int reports(const std::string& kind, const std::string& value) const;
    int reports(const std::string& kind) const;

    std::filesystem::path content_;
    std::unique_ptr<audio::Engine> audio_;
    std::unique_ptr<engine::testing::Harness> harness_;
    std::unique_ptr<engine::Display> display_;
    std::optional<services::reporting::ScopedReporting> reporting_;
};

} // namespace home_test

#pragma once
// A headless application with a display and the audio engine, and small scenes wired as the drawing
// activity, the two journals and the drawings library are.

#include "core/game_manager.hpp"
#include "journal/activity_scene.hpp"
#include "mechanisms/sand_drawing_effect.hpp"
#include "test_support/headless_app.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace journal_test {

class JournalTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& harness() { return app_->harness(); }
    core::GameManager& game() { return core::GameManager::Instance(); }
    void freshRecord();
    // The travel and step the activity and the journals are about; the step counted as played.
    void playStep(int travel, int step,
                  core::MediatationLength length = core::MediatationLength::E_TEN_MINUTES);

    // Opens a test scene and runs the frame of its start.
    void open(const std::string& scene);
    void closeScene();
    engine::SceneObject* object(const std::string& name) const { return app_->harness().find(name); }
    template <class T>
    T* component(const std::string& objectName) const {
        auto* o = object(objectName);
        return o ? o->getComponent<T>() : nullptr;
    }
    journal::ActivityScene* activity() const { return component<journal::ActivityScene>("Controller"); }
    mechanisms::SandDrawingEffect* tray() const { return component<mechanisms::SandDrawingEffect>("Tray"); }

    // A stroke across the tray, in window pixels, one move a frame.
    void stroke(engine::Vec2 from, engine::Vec2 to, int frames);
    // Runs frames until the activity has no drawing on its way to the disk.
    void waitStored();

    int posted(const std::string& event) const;
    std::string requestedScene() const;
    std::filesystem::path dataFolder() const;

    std::filesystem::path content_;
    std::unique_ptr<test_support::HeadlessApp> app_;
};

} // namespace journal_test

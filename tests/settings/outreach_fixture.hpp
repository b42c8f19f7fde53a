#pragma once
// A headless application with the audio engine and a display (touches reach the interface), the
// settings types registered, a fresh progress record, and a stand-in scene holding the settings
// menu, the sound and reset panels and a newsletter form, with a stand-in home controller.

#include "audio/engine.hpp"
#include "core/game_manager.hpp"
#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace settings_test {

// Stands for the home scene controller: its HideEmailPanel closes the invitation's veil.
class StandInHome : public engine::Component {
public:
    engine::Handle<engine::SceneObject> m_emailPanel;
    int hides = 0;
    void HideEmailPanel();
    static void reflect(engine::TypeBuilder<StandInHome>& t) {
        t.field("m_emailPanel", &StandInHome::m_emailPanel)
            .operation("HideEmailPanel", &StandInHome::HideEmailPanel);
    }
};

class OutreachTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Harness& h() { return *harness_; }
    engine::SceneObject& object(const std::string& name);
    template <class T>
    T& component(const std::string& name) {
        auto* c = object(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // Presses and releases at the centre of the named object, then lets the press play out.
    void tap(const std::string& name, double settle = 0.7);
    // Window pixels of a reference point given from the top left (as a screenshot is read).
    engine::Vec2 pixelsAt(float x, float yFromTop) const;
    // The last value sent to a global parameter, or NaN.
    float lastParameter(const std::string& name) const;
    int posted(const std::string& name) const;
    std::string savedFile() const;
    // Lines of the debug log (since the start of the test) that contain the text.
    int logLines(const std::string& fragment) const;

    std::filesystem::path content_;
    std::unique_ptr<audio::Engine> audio_;
    std::unique_ptr<engine::testing::Harness> harness_;
    std::unique_ptr<engine::Display> display_;
};

} // namespace settings_test

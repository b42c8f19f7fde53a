#pragma once
// The package fixture with the panels' types registered and the real templates readable, so the
// panels are built as the scenes build them.

#include "content_fixture.hpp"
#include "core/game_manager.hpp"
#include "engine/engine.hpp"
#include "engine/ui/button.hpp"

#include <functional>
#include <string>

namespace content_test {

// Stands for a scene's play button: counts the presses the download panel gives it.
class CountingPlayButton : public engine::Component {
public:
    int presses = 0;
    std::function<void()> onPress; // what the scene's play does next
    void OnClickWithValidation() {
        ++presses;
        if (onPress) {
            onPress();
        }
    }
    static void reflect(engine::TypeBuilder<CountingPlayButton>& t) {
        t.operation("OnClickWithValidation", &CountingPlayButton::OnClickWithValidation);
    }
};

class PanelsTest : public PackageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A template built under a canvas of its own.
    engine::SceneObject& build(const std::string& templateName);
    engine::SceneObject& canvas();
    void setNetwork(bool reachable);

    engine::SceneObject* canvas_ = nullptr;
};

} // namespace content_test

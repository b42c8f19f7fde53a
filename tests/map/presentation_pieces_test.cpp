// The sliding travel panel, the title letters and the breathing play button.

#include "engine/testing/harness.hpp"
#include "engine/ui/presentation_types.hpp"
#include "map/map_types.hpp"
#include "map/next_travel_panel_available.hpp"
#include "map/play_btn_animation.hpp"
#include "map/title_animation.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace map_test {

namespace {

// Each test gets a new headless engine and describes its objects as an inline scene. The types are
// registered in SetUp because load() resolves component names such as "TitleAnimation" through the
// global registry.
class PiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerPresentationTypes();
        map::registerMapTypes();
        harness_ = std::make_unique<engine::testing::Harness>();
    }
    // A failed ASSERT here leaves only this helper, as GoogleTest's fatal checks return from the
    // current function. The test body goes on after a bad document, so the first message is the
    // one to read.
    void load(const std::string& document) {
        std::string error;
        auto json = engine::parseSceneDocument(document, error);
        ASSERT_TRUE(json) << error;
        engine::SceneLoader loader(harness_->world(), engine::TypeRegistry::global(), {});
        const auto result = loader.loadScene(*json, "inline scene");
        ASSERT_TRUE(result.ok) << result.error;
    }
    engine::SceneObject& find(const std::string& name) { return *harness_->find(name); }

    std::unique_ptr<engine::testing::Harness> harness_;
};

// The panel is 800 wide and starts at x = 400, which is the half width Hide() must bring it back
// to. The text colour ends in 00, so it is loaded fully transparent.
constexpr const char* kPanelScene = R"({"name": "Home", "objects": [
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "rect": {"size": [800, 300], "anchoredPosition": [400, 0]},
     "components": [{"type": "Image"}, {"type": "NextTravelPanelAvailable",
       "fields": {"m_animationSpeed": 0.5, "m_panelText": {"ref": "text"}}}],
     "children": [{"id": "text", "name": "PanelText", "rect": {},
       "components": [{"type": "Text", "fields": {"color": "#20303A00", "text": "Next travel"}}]}]}]}]})";

} // namespace

TEST_F(PiecesTest, TheTravelPanelSlidesInToZeroAndOutToHalfItsWidth) {
    load(kPanelScene);
    harness_->frame();
    auto& panel = find("Panel");
    auto* slider = panel.getComponent<map::NextTravelPanelAvailable>();
    // The document gave this text zero alpha and Show() has not been called yet, so the first
    // frame alone must have made it opaque.
    EXPECT_EQ(find("PanelText").getComponent<engine::Text>()->color().a, 1.0f);

    slider->Show();
    // At 0.25 s of a 0.5 slide only the open interval is checked, which leaves the easing curve
    // free to change.
    harness_->advance(0.25);
    const float halfway = panel.rect().anchoredPosition.x;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 400.0f);
    // This brings the total to 0.55 s, just past the slide's end. The exact comparison requires
    // the panel to land on 0, not merely come close.
    harness_->advance(0.3);
    EXPECT_EQ(panel.rect().anchoredPosition.x, 0.0f);

    slider->Hide();
    harness_->advance(0.6);
    EXPECT_EQ(panel.rect().anchoredPosition.x, 400.0f);
}

TEST_F(PiecesTest, TheTitleLettersMoveApartAndFadeInOverFourSeconds) {
    load(R"({"name": "Home", "objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"id": "u", "name": "U", "rect": {}, "components": [{"type": "Image", "fields": {"color": "#FFFFFF00"}}]},
        {"id": "l", "name": "L", "rect": {}, "components": [{"type": "Image", "fields": {"color": "#FFFFFF00"}}]},
        {"id": "o", "name": "O", "transform": {"position": [0, 12, 0]}, "rect": {},
         "components": [{"type": "RawImage", "fields": {"color": "#FFFFFF00"}}]},
        {"name": "Title", "components": [{"type": "TitleAnimation", "fields": {
          "m_firstLetter": {"ref": "u"}, "m_middleLetter": {"ref": "l"}, "m_lastLetter": {"ref": "o"}}}]}]}]})");
    harness_->frame();
    find("Title").getComponent<map::TitleAnimation>()->StartAnimation();
    // Two seconds is half of the fade and slide, so the first letter must be strictly between 0
    // and its final -205.
    harness_->advance(2);
    const float midway = find("U").transform().localPosition.x;
    EXPECT_LT(midway, 0.0f);
    EXPECT_GT(midway, -205.0f);
    // The clock now stands at 4.1 s, past the four-second end, so the final values can be compared
    // exactly.
    harness_->advance(2.1);
    EXPECT_EQ(find("U").transform().localPosition.x, -205.0f);
    EXPECT_EQ(find("O").transform().localPosition.x, 205.0f);
    // The last letter was placed at y = 12 to show that the animation moves it sideways without
    // resetting its height.
    EXPECT_EQ(find("O").transform().localPosition.y, 12.0f);
    EXPECT_EQ(find("L").transform().localPosition.x, 0.0f);
    // The last letter is a RawImage and the other two are Images, so its alpha has to be read
    // separately below.
    for (const char* letter : {"U", "L"}) {
        EXPECT_EQ(find(letter).getComponent<engine::Image>()->color().a, 1.0f) << letter;
    }
    EXPECT_EQ(find("O").getComponent<engine::RawImage>()->color().a, 1.0f);
}

TEST_F(PiecesTest, TheTitleAnimationWithoutLettersDoesNothing) {
    auto& title = harness_->world().createObject("Title").addComponent<map::TitleAnimation>();
    harness_->frame();
    title.StartAnimation();
    // The wait outlasts the four-second animation, so a missing letter would be met at its start,
    // middle or end. Reaching the end of the test is the whole check.
    harness_->advance(4.5);
    SUCCEED();
}

TEST_F(PiecesTest, ThePlayButtonBreathesAroundItsRestScale) {
    load(R"({"name": "Map", "objects": [
      {"id": "play", "name": "Play"},
      {"name": "Pulse", "components": [{"type": "PlayBtnAnimation",
        "fields": {"m_playBtn": {"ref": "play"}, "m_startScale": 1.5}}]}]})");
    // Both extremes start outside the possible range, so the first frame replaces them.
    float lowest = 10, highest = 0;
    for (int i = 0; i < 90; ++i) {
        harness_->frame();
        const double t = engine::Time::realtimeSinceStartup();
        const engine::Vec3 s = find("Play").transform().localScale;
        // The rest scale is 1.5 * 0.98 = 1.47 and the swing is 0.025 either way, giving 1.445 to
        // 1.495. The time is read after the frame, so it is the value that frame's update used.
        EXPECT_NEAR(s.x, 1.5f * 0.98f + 0.025f * static_cast<float>(std::cos(5 * t)), 1e-5f);
        EXPECT_EQ(s.y, s.x);
        // Depth keeps its scale of 1 even though the start scale is 1.5.
        EXPECT_EQ(s.z, 1.0f);
        lowest = std::min(lowest, s.x);
        highest = std::max(highest, s.x);
    }
    EXPECT_NEAR(lowest, 1.47f - 0.025f, 2e-3f); // a full swing in 1.5 s
    EXPECT_NEAR(highest, 1.47f + 0.025f, 2e-3f);
}

} // namespace map_test

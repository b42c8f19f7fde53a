// The boat marker, the letters that appear one by one, the floating element, the keyboard camera
// and the two scalers.

#include "core/game_manager.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/text.hpp"
#include "mechanisms/camera_controller.hpp"
#include "mechanisms/himalaya_anim.hpp"
#include "mechanisms/ipad_scaler.hpp"
#include "mechanisms/object_flyer.hpp"
#include "mechanisms/pennant_scaler.hpp"
#include "mechanisms_fixture.hpp"

#include <SDL_keycode.h>
#include <cmath>
#include <vector>

namespace mechanisms_test {

namespace {

// Each letter ends with a comma because Word always follows in the children list, while the refs
// stand alone in m_letters and need a separator only from the second on. With count 2 the refs
// name l0 and then l1, so m_letters keeps the order of the ids.
std::string lettersScene(int count) {
    std::string letters, refs;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        letters += R"({"id": "l)" + n + R"(", "name": "Letter)" + n + R"(", "rect": {},
            "components": [{"type": "Text", "fields": {"text": "A"}}]},)";
        refs += std::string(i ? ", " : "") + R"({"ref": "l)" + n + R"("})";
    }
    return R"({"name": "Map", "objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
        "children": [)" +
           letters + R"({"name": "Word", "components": [{"type": "HimalayaAnim",
             "fields": {"animationSpeed": 1, "m_letters": [)" +
           refs + "]}}]}]}]}";
}

} // namespace

TEST_F(MechanismsTest, OnlyTheSelectedStepsBoatShows) {
    // Slots 0, 2 and 6 of the seven hold a boat and the rest are null. Boat6 starts inactive, so
    // the later check proves that a boat is switched on and not merely left on.
    load(R"({"name": "Map", "objects": [
      {"id": "b0", "name": "Boat0"}, {"id": "b2", "name": "Boat2"}, {"id": "b6", "name": "Boat6", "active": false},
      {"name": "Boats", "components": [{"type": "BoatAnimation", "fields": {
        "Boat": [{"ref": "b0"}, null, {"ref": "b2"}, null, null, null, {"ref": "b6"}]}}]}]})");
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedStep = 2;
    harness().frame();
    EXPECT_FALSE(find("Boat0").activeSelf());
    EXPECT_TRUE(find("Boat2").activeSelf());
    EXPECT_FALSE(find("Boat6").activeSelf());
    game.m_currentSelectedStep = 6;
    harness().frame();
    EXPECT_FALSE(find("Boat2").activeSelf());
    EXPECT_TRUE(find("Boat6").activeSelf());
    // 7 is one past the last slot and -1 lies before the first; both must hide the boat left
    // showing by step 6.
    for (int outside : {7, -1}) {
        game.m_currentSelectedStep = outside;
        harness().frame();
        for (const char* boat : {"Boat0", "Boat2", "Boat6"}) {
            EXPECT_FALSE(find(boat).activeSelf()) << boat << " at step " << outside;
        }
    }
}

TEST_F(MechanismsTest, FiveLettersAppearOneASecondAndTheWordThenStaysStill) {
    load(lettersScene(5));
    // Counts enabled Text components; the active state of the letter objects is not looked at.
    auto shown = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            n += find("Letter" + std::to_string(i)).getComponent<engine::Text>()->enabled() ? 1 : 0;
        }
        return n;
    };
    harness().frame();
    EXPECT_EQ(shown(), 0);
    // The clock is read after the first frame, which must leave all five letters hidden, so the
    // times below count from that frame.
    const double start = engine::Time::time();
    std::vector<double> appearances; // seconds after the start at which a letter appeared
    int last = 0;
    // Five gaps of just over 1 s end shortly after 5 s, so 5.2 s leaves a little room for the last
    // letter.
    while (engine::Time::time() - start < 5.2) {
        harness().frame();
        const int now = shown();
        ASSERT_LE(now - last, 1) << "two letters in one frame";
        if (now > last) {
            // One entry per rise of the count. A letter that vanished and came back would add an
            // extra entry and fail the size check.
            appearances.push_back(engine::Time::time() - start);
        }
        last = now;
    }
    ASSERT_EQ(appearances.size(), 5u);
    // Starting from 0 makes the first gap the wait from the start to the first letter.
    double previous = 0;
    for (double at : appearances) {
        EXPECT_GE(at - previous, 0.98) << at; // a letter each time a little more than 1 s has passed
        EXPECT_LE(at - previous, 1.05) << at;
        previous = at;
    }
    auto* word = find("Word").getComponent<mechanisms::HimalayaAnim>();
    EXPECT_TRUE(word->isComplete());
    harness().advance(3);
    EXPECT_EQ(shown(), 5);
}

TEST_F(MechanismsTest, AWordWithoutLettersOrWithAMissingOneIsQuiet) {
    // Empty has no m_letters at all, and Gap has a null before its one real letter. The null must
    // not end the sequence: at animationSpeed 0.1 both entries fit in the 1 s below, after which T
    // is enabled and the word complete.
    load(R"({"name": "Map", "objects": [
      {"name": "Empty", "components": [{"type": "HimalayaAnim"}]},
      {"id": "t", "name": "T", "rect": {}, "components": [{"type": "Text"}]},
      {"name": "Gap", "components": [{"type": "HimalayaAnim", "fields": {"animationSpeed": 0.1,
        "m_letters": [null, {"ref": "t"}]}}]}]})");
    harness().advance(1);
    EXPECT_TRUE(find("T").getComponent<engine::Text>()->enabled());
    EXPECT_TRUE(find("Gap").getComponent<mechanisms::HimalayaAnim>()->isComplete());
}

TEST_F(MechanismsTest, AFloatingElementSwingsAroundWhereItWasPlaced) {
    // Phase, amplitude and speed differ between the axes, so a mix-up of x and y would miss the
    // expected values.
    load(R"({"name": "Home", "objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Cloud", "rect": {"anchoredPosition": [100, -40]}, "components": [
        {"type": "ObjectFlyer", "fields": {"m_xPhase": 0.5, "m_yPhase": 1, "m_xAmplitude": 12,
          "m_yAmplitude": 6, "m_xSpeed": 0.5, "m_ySpeed": 2}}]}]}]})");
    for (int i = 0; i < 40; ++i) {
        harness().frame();
        // The expected swing is computed from the real-time clock and not from Time::time().
        // Around (100, -40) the element stays within x 88 to 112 and y -46 to -34.
        const auto t = static_cast<float>(engine::Time::realtimeSinceStartup());
        const engine::Vec2 p = find("Cloud").rect().anchoredPosition;
        EXPECT_NEAR(p.x, 100 + 12 * std::sin(t * 0.5f + 0.5f), 1e-3f);
        EXPECT_NEAR(p.y, -40 + 6 * std::sin(t * 2 + 1), 1e-3f);
    }
}

TEST_F(MechanismsTest, TheKeyboardCameraMovesInsideItsBox) {
    // Set to 30 first, so the 60 read after one frame must come from running the scene.
    engine::Platform::setTargetFrameRate(30);
    load(R"({"name": "Map", "objects": [{"name": "Eye", "transform": {"position": [0, 0, -10]},
      "components": [{"type": "CameraController", "fields": {"m_cameraSpeed": 4}}]}]})");
    harness().frame();
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    // A reference into the live transform, so it follows each move without another lookup; it
    // holds only while this scene stays loaded.
    const engine::Vec3& p = find("Eye").transform().localPosition;
    struct Hold {
        std::int32_t key;
        double seconds;
        engine::Vec3 expected;
    };
    // Each hold starts where the one before ended. At speed 4, W for 0.5 s gives y 2, and 3 s more
    // would give 14 but stops at the upper edge, 4. D for 1 s goes from the left edge at -15 to
    // -11.
    const Hold holds[] = {
        {SDLK_w, 0.5, {0, 2, -10}},   {SDLK_w, 3, {0, 4, -10}},    {SDLK_s, 10, {0, -1, -10}},
        {SDLK_a, 10, {-15, -1, -10}}, {SDLK_d, 1, {-11, -1, -10}}, {SDLK_d, 10, {15, -1, -10}},
    };
    for (const Hold& hold : holds) {
        engine::Input::keyDown(hold.key);
        harness().frame();
        const engine::Vec3 before = p;
        // One frame has already run with the key down, so its 1/60 s is taken off the hold.
        harness().advance(hold.seconds - 1.0 / 60.0);
        engine::Input::keyUp(hold.key);
        harness().frame();
        // One frame at speed 4 moves 4/60, about 0.067, so the tolerance forgives roughly one
        // frame of timing.
        EXPECT_NEAR(p.x, hold.expected.x, 0.07f) << "from " << before.x << ", " << before.y;
        EXPECT_NEAR(p.y, hold.expected.y, 0.07f) << "from " << before.x << ", " << before.y;
        EXPECT_EQ(p.z, -10.0f);
    }
    // W wins over S, A over D, and the two directions combine.
    engine::Input::keyDown(SDLK_w);
    engine::Input::keyDown(SDLK_s);
    engine::Input::keyDown(SDLK_d);
    engine::Input::keyDown(SDLK_a);
    // The camera starts in the corner (15, -1), where D and S can move it no further, so a larger
    // y and a smaller x can come only from W and A.
    harness().advance(0.5);
    EXPECT_GT(p.y, -1.0f);
    EXPECT_LT(p.x, 15.0f);
}

TEST_F(MechanismsTest, ThePennantFollowsTheScreensShape) {
    load(R"({"name": "Map", "objects": [{"name": "Pennant", "components": [{"type": "PennantScaler"}]},
      {"name": "Big", "components": [{"type": "PennantScaler", "fields": {"m_ipadSize": 1}}]}]})");
    engine::Screen::set(1080, 1920);
    harness().frame();
    const engine::Vec3 s = find("Pennant").transform().localScale;
    // The scale is width / height * 1.33 * m_ipadSize, with 0.7 for the size when the scene gives
    // none: 1080 / 1920 = 0.5625, and 0.5625 * 1.33 * 0.7 is about 0.524.
    EXPECT_NEAR(s.x, 0.524f, 1e-3f);
    EXPECT_EQ(s.y, s.x);
    EXPECT_EQ(s.z, 1.0f);
    // The screen changes while the scene runs, so the scale has to be worked out again and not
    // just once at the start.
    engine::Screen::set(1536, 2048);
    harness().frame();
    EXPECT_NEAR(find("Pennant").transform().localScale.x, 0.7f * 0.75f * 1.33f, 1e-5f);
    EXPECT_NEAR(find("Big").transform().localScale.x, 0.75f * 1.33f, 1e-5f);
}

TEST_F(MechanismsTest, OnlyModelsNamedIpadInAnyCaseAreTablets) {
    struct Case {
        const char* model;
        bool ipad;
    };
    // The match is on the letters "ipad" in a row, anywhere in the model and in either case; the
    // space in "i Pad" breaks it.
    for (const Case& c :
         {Case{"iPad13,4", true}, Case{"IPAD Pro (12.9-inch)", true}, Case{"my ipad", true},
          Case{"iPhone14,2", false}, Case{"Desktop (Linux)", false}, Case{"", false}, Case{"i Pad", false}}) {
        EXPECT_EQ(mechanisms::IsIpadModel(c.model), c.ipad) << c.model;
    }
}

TEST_F(MechanismsTest, TheTabletScalerLeavesOtherDevicesAlone) {
    // On a machine whose model matches, the scaler may change the panel, and the check below would
    // mean nothing.
    if (mechanisms::IsIpadModel(engine::Platform::deviceModel())) {
        GTEST_SKIP() << "this machine calls itself a tablet";
    }
    load(R"({"name": "Home", "objects": [{"name": "Panel", "transform": {"scale": [0.8, 0.9, 1]},
      "components": [{"type": "iPadScaler", "fields": {"m_scaleValue": 1.4}}]}]})");
    harness().frames(2);
    EXPECT_EQ(find("Panel").transform().localScale, (engine::Vec3{0.8f, 0.9f, 1}));
}

} // namespace mechanisms_test

#include "engine/testing/harness.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Platform, OnlyWebAndMailAddressesOpen) {
    engine::testing::Harness h;
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.example.org/credits", true},
        {"http://example.org", true},
        {"mailto:hello@example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a b", false},
        {"https://x\n--flag", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::openURL(c.url), c.opens) << c.url;
    }
    EXPECT_EQ(Platform::openedURLs().size(), 4u);
    EXPECT_TRUE(h.loggedSubstring("Refused to open the address \"file:///etc/passwd\""));
}

TEST(Platform, NetworkOverrideWinsOverTheProbe) {
    engine::testing::Harness h({.networkOff = true});
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::NotReachable);
    Platform::setReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Platform::setReachabilityOverride(std::nullopt);
    Platform::internetReachability(); // the real probe answers without failing
    EXPECT_FALSE(Platform::deviceModel().empty());
    EXPECT_EQ(Platform::persistentDataPath(), h.dataFolder());
}

TEST(Platform, TheDebugLogIsWrittenInTheDataFolder) {
    engine::testing::Harness h;
    Log::info("Still downloading : SavedData.json");
    const auto text = readWholeFile(h.dataFolder() / "debug.log");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Still downloading : SavedData.json\n"), std::string::npos);
    EXPECT_TRUE(Log::contains("Still downloading : SavedData.json")) << "stored without a prefix";
}

TEST(Input, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    engine::testing::Harness h;
    h.touchDown({10, 20});
    h.touchUp({12, 20}); // a tap shorter than a frame still begins first
    h.frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    h.frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{12, 20}));
    h.frame();
    EXPECT_EQ(Input::touchCount(), 0);

    h.touchDown({0, 0}, 3);
    h.frame();
    h.frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    h.touchMove({5, 0}, 3);
    h.frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{5, 0}));
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);

    Input::keyDown(SDLK_ESCAPE);
    h.frame();
    EXPECT_TRUE(Input::getKeyDown(SDLK_ESCAPE));
    EXPECT_TRUE(Input::getKey(SDLK_ESCAPE));
    Input::keyUp(SDLK_ESCAPE);
    h.frame();
    EXPECT_TRUE(Input::getKeyUp(SDLK_ESCAPE));
    EXPECT_FALSE(Input::getKey(SDLK_ESCAPE));
}

} // namespace

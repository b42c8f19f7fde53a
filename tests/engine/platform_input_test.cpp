/*
 * Checks the services around the game loop: opening addresses, network state, the data folder with
 * its debug log, and input as frames see it. Platform, Log and Input are reached through static
 * calls, so a test begins with a fresh harness or resets what it uses. Input events are handed in
 * between frames and show up when the harness runs the next one.
 */
#include "engine/testing/harness.hpp"

#include <SDL_keycode.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Platform, OnlyWebAndMailAddressesOpen) {
    engine::testing::Harness h;
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case and must be web or mail; a bare scheme, or a
    // space or line break in the rest, is refused even behind https.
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
    // The four accepted addresses are recorded and the refused ones are not.
    EXPECT_EQ(Platform::openedURLs().size(), 4u);
    EXPECT_TRUE(h.loggedSubstring("Refused to open the address \"file:///etc/passwd\""));
}

TEST(Platform, NetworkOverrideWinsOverTheProbe) {
    engine::testing::Harness h({.networkOff = true});
    // The harness option gives the starting answer, which an explicit override then replaces.
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::NotReachable);
    Platform::setReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Platform::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Platform::setReachabilityOverride(std::nullopt);
    // Without an override the answer depends on the machine, so the value is not compared.
    Platform::internetReachability(); // the real probe answers without failing
    EXPECT_FALSE(Platform::deviceModel().empty());
    EXPECT_EQ(Platform::persistentDataPath(), h.dataFolder());
}

TEST(Platform, TheDebugLogIsWrittenInTheDataFolder) {
    engine::testing::Harness h;
    Log::info("Still downloading : SavedData.json");
    // Read while the harness is still alive, so the line must have reached the file without
    // waiting for shutdown.
    const auto text = readWholeFile(h.dataFolder() / "debug.log");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Still downloading : SavedData.json\n"), std::string::npos);
    EXPECT_TRUE(Log::contains("Still downloading : SavedData.json")) << "stored without a prefix";
}

TEST(Platform, DebugLogLinesCarryTheVirtualTimeSoTheSameRunWritesTheSameLog) {
    auto run = [] {
        engine::testing::Harness h({.frameTime = 0.25f});
        Log::info("first");
        // Six frames of 0.25 seconds put the second line at 1.5 seconds.
        h.frames(6);
        Log::warning("later");
        EXPECT_TRUE(Log::contains("later")) << "stored without time or level";
        return readWholeFile(h.dataFolder() / "debug.log").value_or("");
    };
    const std::string once = run();
    EXPECT_NE(once.find("0:00:00.000 first\n"), std::string::npos) << once;
    EXPECT_NE(once.find("0:00:01.500 warning: later\n"), std::string::npos) << once;
    // A wall-clock time or a run-specific path in the file would make the two runs differ.
    EXPECT_EQ(once, run());
    // 3723.25 seconds are 3600 + 120 + 3.25.
    EXPECT_EQ(Log::formatTime(3723.25), "1:02:03.250");
}

TEST(Platform, ARunStartsItsLogAndAFolderThatCannotBeMadeIsReported) {
    const auto scratch = engine::testing::makeTempFolder("ulo-folder");
    std::ofstream(scratch / "plain") << "a file, not a folder";
    ApplicationConfig config;
    // A plain file stands where the parent folder should be, so this folder cannot be created, not
    // even by root.
    config.dataFolder = scratch / "plain" / "data";
    config.echoLog = false;
    config.runName = "Test 1.0";
    // Entries are kept by the log itself, not by an Application, so earlier ones must go before
    // the count of two below.
    Log::clear();
    {
        Application app(config);
        const auto entries = Log::entries();
        ASSERT_EQ(entries.size(), 2u);
        // rfind with start 0 tests for a prefix, so the rest of the line, which may vary from run
        // to run, is left open.
        EXPECT_EQ(entries[0].text.rfind("Test 1.0 run started 20", 0), 0u) << entries[0].text;
        EXPECT_EQ(entries[1].level, LogLevel::Error);
        EXPECT_EQ(entries[1].text, app.dataFolderProblem());
        EXPECT_EQ(app.dataFolderProblem().rfind(
                      "Cannot use the data folder " + config.dataFolder.string() + ": ", 0),
                  0u)
            << app.dataFolderProblem();
    }
    config.dataFolder = scratch / "fine";
    Application app(config);
    EXPECT_EQ(app.dataFolderProblem(), "");
    EXPECT_TRUE(std::filesystem::is_directory(config.dataFolder));
    std::filesystem::remove_all(scratch);
}

TEST(Platform, AnEmptyOrRelativeXdgDataHomeIsIgnored) {
    const char* home = std::getenv("HOME");
    const std::filesystem::path fakeHome = std::filesystem::temp_directory_path() / "ulo-xdg-test-home";
    std::filesystem::remove_all(fakeHome);
    std::filesystem::create_directories(fakeHome);
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", fakeHome.c_str(), 1);
    for (const char* value : {"", "relative/share"}) {
        ::setenv("XDG_DATA_HOME", value, 1);
        // Setting an empty path makes the next query work the folder out anew from the environment
        // just changed.
        Platform::setPersistentDataPath({});
        const auto path = Platform::persistentDataPath();
        EXPECT_EQ(path.string().rfind(fakeHome.string() + "/.local/share/", 0), 0u)
            << "'" << value << "': " << path;
    }
    ::unsetenv("XDG_DATA_HOME");
    Platform::setPersistentDataPath({});
    if (home) {
        ::setenv("HOME", savedHome.c_str(), 1);
    }
    std::filesystem::remove_all(fakeHome);
}

TEST(Input, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    engine::testing::Harness h;
    h.touchDown({10, 20});
    h.touchUp({12, 20}); // a tap shorter than a frame still begins first
    // Down and up both arrived before this frame. A frame takes one phase of a touch, so the end
    // waits for the second.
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
    // The first of the two frames is Began; the second, without movement, is Stationary.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    h.touchMove({5, 0}, 3);
    h.frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{5, 0}));
    // Touches are indexed by place, not by finger, so finger 3 is at index 0 as the sole touch.
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);

    Input::keyDown(SDLK_ESCAPE);
    h.frame();
    EXPECT_TRUE(Input::getKeyDown(SDLK_ESCAPE));
    EXPECT_TRUE(Input::getKey(SDLK_ESCAPE));
    Input::keyUp(SDLK_ESCAPE);
    h.frame();
    EXPECT_TRUE(Input::getKeyUp(SDLK_ESCAPE));
    // Release ends the held state in the same frame that reports the key as up.
    EXPECT_FALSE(Input::getKey(SDLK_ESCAPE));
}

} // namespace

// Scenario files are read whole before anything runs: what is refused, with which line.
#include "scenario/scenario_script.hpp"

#include <gtest/gtest.h>

using namespace app::scenario;

namespace {

TEST(ScenarioScript, ReadsCommandsWithQuotedTextsAndSkipsComments) {
    std::string error;
    const auto script = parseScript("# a comment\n"
                                    "start-scene Gallery\n"
                                    "debug-panel\n"
                                    "settings failing.settings.json\n"
                                    "\n"
                                    "  tap Begin\r\n"
                                    "expect-text Greeting \"Welcome, \\\"Ana\\\"\"\n"
                                    "until-log \"End AsyncDlcFullDownload\" 120\n",
                                    error);
    // Stops the test on failure, as the checks below dereference the script.
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->startScene, "Gallery");
    EXPECT_TRUE(script->debugPanel);
    EXPECT_EQ(script->settingsFile, "failing.settings.json");
    // Six lines carry content, but start-scene, debug-panel and settings fill fields of the script
    // instead, which leaves three commands.
    ASSERT_EQ(script->commands.size(), 3u);
    EXPECT_EQ(script->commands[0].line, 6);
    EXPECT_EQ(script->commands[0].op, Op::Tap);
    // The indentation and the carriage return are stripped from the source text.
    EXPECT_EQ(script->commands[0].source, "tap Begin");
    // Quotes keep a text with spaces as one argument, and an escaped quote inside it loses its
    // backslash.
    EXPECT_EQ(script->commands[1].args, (std::vector<std::string>{"Greeting", "Welcome, \"Ana\""}));
    // The timeout is kept as text, so 120 arrives as a string and not as a number.
    EXPECT_EQ(script->commands[2].args, (std::vector<std::string>{"End AsyncDlcFullDownload", "120"}));
}

TEST(ScenarioScript, RefusesMistakesWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"frames 2\ntapp Begin\n", "line 2: unknown command \"tapp\""},
        {"wait\n", "line 1: usage: wait SECONDS"},
        {"tap-at 10\n", "line 1: usage: tap-at X Y"},
        {"wait abc\n", "line 1: 'abc' is not a number (usage: wait SECONDS)"},
        {"wait inf\n", "line 1: 'inf' is not a number (usage: wait SECONDS)"},
        {"expect-active Panel maybe\n",
         "line 1: 'maybe' is not yes or no (usage: expect-active NAME yes|no)"},
        {"type \"open\n", "line 1: a quoted text is not closed"},
        {"frames 1\ncapture-audio a.wav\n",
         "line 2: capture-audio comes once, before the first command that runs frames"},
        {"start-scene A\nstart-scene B\n",
         "line 2: start-scene comes once, before the first command that runs frames"},
        {"until-scene Home 10 20\n", "line 1: usage: until-scene NAME [TIMEOUT]"},
        {"wait 1\ndebug-panel\n",
         "line 2: debug-panel comes once, before the first command that runs frames"},
        {"debug-panel on\n", "line 1: usage: debug-panel"},
        {"expect-report\n", "line 1: usage: expect-report KIND [\"text\"]"},
        {"expect-report screen-view \"Map Scene\" extra\n", "line 1: usage: expect-report KIND [\"text\"]"},
        {"expect-file\n", "line 1: usage: expect-file PATH"},
        {"disk half\n", "line 1: 'half' is not full or free (usage: disk full|free)"},
        {"wait 1\nsettings a.json\n",
         "line 2: settings comes once, before the first command that runs frames"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refused script gives an empty result and fills the error, which starts out fresh for
        // each case. The script text is printed on failure to tell which case broke.
        EXPECT_FALSE(parseScript(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace

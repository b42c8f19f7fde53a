// The voice's script rules (sentences, breaths, asked-for silences) and the build check that fails
// when a configured voice or variant does not take effect.
#include "voice.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;
using content_builder::SpokenPart;
using content_builder::VoiceSettings;

namespace {

// The three pauses differ so that the expected texts show which rule applied: 1000 between items,
// 500 between sentences of one item, 3000 for a breath.
VoiceSettings settings() {
    VoiceSettings v;
    v.pauseMs = 1000;
    v.sentencePauseMs = 500;
    v.breathPauseMs = 3000;
    return v;
}

// Writes the parts as one comparable text. A part without text is a pause, shown in milliseconds,
// with "!" when the script asked for it: 0.5 s gives [500] and an asked 4 s gives [4000!].
std::string describe(const std::vector<SpokenPart>& parts) {
    std::string out;
    for (const SpokenPart& p : parts) {
        out += p.text.empty()
                   ? "[" + std::to_string(static_cast<int>(p.pause * 1000)) + (p.asked ? "!" : "") + "]"
                   : "<" + p.text + ">";
    }
    return out;
}

// Holds a folder named after the process for one test and removes it when the test ends, on a
// failed assertion too. The error code keeps the destructor from throwing.
struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("ulo_voice_test_" + std::to_string(::getpid()));
    ScratchDir() { fs::create_directories(path); }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(VoiceScript, SentencesBreathsAndSilencesBecomeTheirPauses) {
    // The dots of "..." are dropped and turn into an asked pause. An item such as "[4 s]" takes
    // the place of the pause between its neighbours, so no extra 1000 appears beside 4000.
    const struct {
        std::vector<std::string> items;
        std::string parts;
    } cases[] = {
        {{"Feel the ground."}, "<Feel the ground.>"},
        {{"Settle in. Let go."}, "<Settle in.>[500]<Let go.>"},
        {{"One.", "Two."}, "<One.>[1000]<Two.>"},
        {{"Breathe in... and out."}, "<Breathe in>[3000!]<and out.>"},
        {{"Rest.", "[4 s]", "Return."}, "<Rest.>[4000!]<Return.>"},
    };
    for (const auto& c : cases) {
        std::vector<SpokenPart> parts;
        std::string error;
        ASSERT_TRUE(content_builder::spokenParts(c.items, settings(), parts, error)) << error;
        EXPECT_EQ(describe(parts), c.parts);
    }
    std::vector<SpokenPart> parts;
    std::string error;
    // A script that holds only a silence and nothing to say is refused.
    EXPECT_FALSE(content_builder::spokenParts({"[4 s]"}, settings(), parts, error));
    // A silence in the middle of a sentence is refused as well, and the message checked below
    // belongs to this call.
    EXPECT_FALSE(content_builder::spokenParts({"Rest [4 s] here."}, settings(), parts, error));
    EXPECT_NE(error.find("an item of its own"), std::string::npos) << error;
}

TEST(VoiceSettingsFile, MistakesAreNamed) {
    // Each message is a fragment that must occur in the error, so the full wording may change as
    // long as the faulty setting is still named.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"voice": "rms; rm -rf"})", "not a voice name"},
        {R"({"engine": "espeak", "voice": "rms"})", "\"engine\""},
        {R"({"engine": "flite", "voice": "rms", "halfTones": 2})", "HTS voices"},
        {R"({"voice": "rms", "rate": 0.1})", "\"rate\""},
        {R"({"voice": "rms", "wordsPerMinute": [150, 140]})", "wordsPerMinute"},
    };
    for (const auto& c : cases) {
        // Fresh settings and error for each case, so one case's message can't satisfy the next.
        VoiceSettings v;
        std::string error;
        EXPECT_FALSE(content_builder::parseVoiceSettings(nlohmann::json::parse(c.json), v, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
    }
}

// flite speaks with its default voice, silently, when it does not know the name it is given.
TEST(VoiceCheck, AVoiceOrRateThatDoesNotTakeEffectFailsTheBuild) {
    ScratchDir dir;
    VoiceSettings good;
    good.engine = "flite";
    good.voice = "rms";
    good.rate = 0.88;
    std::string summary;
    std::string error;
    // The known voice is checked first: it shows that the engine works here, so the refusal below
    // comes from the voice name.
    EXPECT_TRUE(content_builder::VoiceRenderer(dir.path, good, "test").check(summary, error)) << error;
    EXPECT_NE(summary.find("rms"), std::string::npos) << summary;

    // Copied from the accepted settings so that the voice name is the only difference.
    VoiceSettings unknown = good;
    unknown.voice = "nosuchvoice";
    EXPECT_FALSE(content_builder::VoiceRenderer(dir.path, unknown, "test").check(summary, error));
    EXPECT_NE(error.find("not the configured voice"), std::string::npos) << error;
}

// Volumes reach the audio engine through the curve; screen sleep; the shared names.
#include "audio/engine.hpp"
#include "core/travels.hpp"
#include "core_fixture.hpp"
#include "engine/platform.hpp"
#include "services/sound.hpp"

#include <map>

using namespace core;

namespace {

// Adds a headless audio engine to the core fixture and installs it as the sound service, so tests
// can read what the manager sent from the capture log. The engine is a member, so it is built
// before SetUp() and destroyed after TearDown(), and thus outlives its installation.
class VolumeTest : public CoreTest {
protected:
    void SetUp() override {
        // The base goes first because install() uses the harness's app; TearDown() undoes the
        // steps in reverse.
        CoreTest::SetUp();
        services::Sound::install(harness.app(), audioEngine);
    }
    void TearDown() override {
        services::Sound::uninstall();
        CoreTest::TearDown();
    }
    // Parameter name -> values sent, in order.
    std::map<std::string, std::vector<std::string>> parametersSent() const {
        std::map<std::string, std::vector<std::string>> sent;
        for (const audio::CaptureEntry& e : audioEngine.captureLog()) {
            if (e.kind == audio::CallKind::Parameter) {
                sent[e.name].push_back(e.value);
            }
        }
        return sent;
    }
    audio::Engine audioEngine{audio::EngineConfig{.mode = audio::EngineConfig::Mode::Headless}};
};

// The expected levels fit -96 + 102 * (1 - (1 - v)^2). For v = 0.5 that is -96 + 102 * 0.75 =
// -19.5. Volumes outside 0 to 1 are clamped first: -0.5 gives -96 and 1.5 gives 6.
TEST(VolumeCurve, EasesOutFromMinus96ToPlus6) {
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, -96.0f}, {0.25f, -51.375f}, {0.5f, -19.5f}, {0.75f, -0.375f},
        {1.0f, 6.0f},   {-0.5f, -96.0f},   {1.5f, 6.0f},
    };
    for (const auto& [volume, level] : cases) {
        EXPECT_FLOAT_EQ(VolumeCurve(volume), level) << "volume " << volume;
    }
}

TEST_F(VolumeTest, InitSendsTheStoredVolumesOnce) {
    writeSave(R"({"m_musicVolume": 0.25, "m_ambiancesVolume": 0.5})");
    gm().init();
    // The second call must send nothing more; each list below would otherwise hold two values.
    gm().init();
    const auto sent = parametersSent();
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.at("Game_Parameter_Volume_Bus_Music"), std::vector<std::string>{"-51.375"});
    EXPECT_EQ(sent.at("Game_Parameter_Volume_Bus_Ambiance"), std::vector<std::string>{"-19.5"});
    EXPECT_EQ(sent.at("Game_Parameter_Volume_Bus_Voice"), std::vector<std::string>{"-0.375"})
        << "the missing key reads as 0.75";
}

TEST_F(VolumeTest, ANewRunSendsMinusZeroPoint375ToEachBus) {
    gm().init();
    for (const char* name : {"Game_Parameter_Volume_Bus_Music", "Game_Parameter_Volume_Bus_Ambiance",
                             "Game_Parameter_Volume_Bus_Voice"}) {
        // Indexing with [] yields an empty list for a bus that was never set, so the comparison
        // fails with the bus name, where at() would throw.
        EXPECT_EQ(parametersSent()[name], std::vector<std::string>{"-0.375"}) << name;
    }
}

TEST_F(VolumeTest, ChangingAVolumeSendsAllThreeAndSaves) {
    gm().init();
    // Drops the values sent by init(), so what remains comes from the volume change alone.
    audioEngine.clearCaptureLog();
    gm().SetVoicesVolume(1.0f);
    const auto sent = parametersSent();
    EXPECT_EQ(sent.at("Game_Parameter_Volume_Bus_Voice"), std::vector<std::string>{"6"});
    // Music was not changed, yet its level is sent again.
    EXPECT_EQ(sent.at("Game_Parameter_Volume_Bus_Music"), std::vector<std::string>{"-0.375"});
    EXPECT_FLOAT_EQ(gm().GetVoicesVolume(), 1.0f);
    EXPECT_NE(readSave().find("\"m_voicesVolume\": 1"), std::string::npos);
}

// Runs on the plain core fixture, and without init(), since neither call needs audio or loaded
// progress.
TEST_F(CoreTest, ScreenSleepGoesThroughThePlatform) {
    gm().setNeverSleep();
    EXPECT_EQ(engine::Platform::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    gm().setDefaultSleepTimeout();
    EXPECT_EQ(engine::Platform::sleepTimeout(), engine::SleepTimeout::SystemSetting);
}

// The last row is the enumerator that counts the lengths. It is not a length itself and has to map
// to 0 minutes.
TEST(SharedVocabulary, LengthsAndTheirSwitchStates) {
    const std::vector<std::tuple<MediatationLength, int, std::string_view>> cases = {
        {MediatationLength::E_SIX_MINUTES, 6, "duree_06min"},
        {MediatationLength::E_TEN_MINUTES, 10, "duree_10min"},
        {MediatationLength::E_FIFTEEN_MINUTES, 15, "duree_15min"},
        {MediatationLength::E_TWENTY_MINUTES, 20, "duree_20min"},
        {MediatationLength::E_THIRTY_MINUTES, 30, "duree_30min"},
        {MediatationLength::E_FORTY_MINUTES, 40, "duree_40min"},
        {MediatationLength::E_FIFTY_MINUTES, 50, "duree_50min"},
        {MediatationLength::E_SIXTY_MINUTES, 60, "duree_60min"},
        {MediatationLength::E_MINUTES_COUNT, 0, ""},
    };
    for (const auto& [length, minutes, state] : cases) {
        EXPECT_EQ(MediatationLengthMinutes(length), minutes);
        EXPECT_EQ(MediatationLengthSwitchState(length), state);
    }
    EXPECT_EQ(MeditationLengthSwitchGroup, "Switch_Temps_Meditation");
}

TEST(SharedVocabulary, TravelIdentifiers) {
    EXPECT_EQ(TravelIdentifier(0), "85d25149-3f62-4220-bade-3a985806ad36");
    EXPECT_EQ(TravelIdentifier(6), "1cfa6f4b-0406-480c-b68b-898050167f43");
    EXPECT_EQ(TravelIdentifier(7), "");
    EXPECT_EQ(TravelIdentifier(-1), "");
    // The round trip covers each valid index, so two travels sharing an identifier would fail here
    // even though only the first and last are spelled out above.
    for (int t = 0; t < TravelCount; ++t) {
        EXPECT_EQ(TravelIndexOfIdentifier(TravelIdentifier(t)), t);
    }
    // The lookup compares exact text: the identifier of travel 0 in upper case gives -1, the
    // result for no match.
    EXPECT_EQ(TravelIndexOfIdentifier("85D25149-3F62-4220-BADE-3A985806AD36"), -1) << "lower case only";
}

} // namespace

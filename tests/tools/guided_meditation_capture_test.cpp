// The six-minute guided meditation of the first travel's first step, played headless through the
// audio engine exactly as the meditation scene drives it, captured to WAV and measured with sox.
#include "audio/engine.hpp"
#include "process.hpp"
#include "tools_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTravelId = "85d25149-3f62-4220-bade-3a985806ad36";
constexpr double kFrame = 1.0 / 30.0;

// One of sox's overall levels in dBFS ("RMS lev dB", "Pk lev dB") of [from, from + seconds).
double soxLevelDb(const fs::path& wav, double from, double seconds, const std::string& what) {
    const fs::path log = wav.string() + ".stats.txt";
    std::string error;
    EXPECT_TRUE(content_builder::runProgram(
        {"sox", wav.string(), "-n", "trim", std::to_string(from), std::to_string(seconds), "stats"}, log,
        error))
        << error;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(what, 0) == 0) {
            std::istringstream fields(line.substr(what.size()));
            std::string db;
            fields >> db;
            return db == "-inf" ? -200.0 : std::stod(db); // sox writes -inf for silence
        }
    }
    ADD_FAILURE() << "no " << what << " in sox's output";
    return -200.0;
}

double soxRmsDb(const fs::path& wav, double from, double seconds) {
    return soxLevelDb(wav, from, seconds, "RMS lev dB");
}

// The capture is some hundred megabytes: it goes when the test is done, unless ULO_KEEP_CAPTURES is set.
struct Capture {
    double debut = -1.0;
    double end = -1.0;
    fs::path wav;
    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        if (!wav.empty() && std::getenv("ULO_KEEP_CAPTURES") == nullptr) {
            std::error_code ec;
            fs::remove(wav, ec);
            fs::remove(wav.string() + ".stats.txt", ec);
        }
    }
};

// `soloBus`: only that volume parameter is up, the other two buses are silent.
void playSixMinutes(Capture& c, bool replay, const std::string& soloBus = {}) {
    c.wav = fs::temp_directory_path() /
            ("ulo_capture_" + std::to_string(::getpid()) + "_" + std::string(replay ? "replay" : "first") +
             (soloBus.empty() ? "" : "_" + soloBus) + ".wav");
    audio::EngineConfig config;
    config.capturePath = c.wav;
    audio::Engine engine(config);
    engine.addBasePath(tools_test::coreAudioDir());
    engine.loadFilePackage("ULO_CORE_EN.pck");
    engine.loadBank("SoundBank_Ulo_Core.bnk");
    engine.addBasePath(tools_test::bucketRoot() / kTravelId);
    EXPECT_TRUE(engine.loadFilePackage("ULO_TRAVEL_1_AMORCE_EN.pck"));
    EXPECT_TRUE(engine.loadBank("SoundBank_Ulo_Voyage_01_Amorce"));
    for (const char* bus : {"Game_Parameter_Volume_Bus_Music", "Game_Parameter_Volume_Bus_Ambiance",
                            "Game_Parameter_Volume_Bus_Voice"}) {
        const bool up = soloBus.empty() || soloBus == bus;
        engine.setParameter(bus, up ? -0.375f : -96.0f); // the application's default volume is 0.75
    }
    constexpr audio::ObjectId kScene = 7;
    engine.setSwitch("Switch_Situation", replay ? "Etat_rejoue" : "Etat_1er_fois", kScene);
    engine.setSwitch("Switch_Situation_Voyage", "Etat_1er_Voyage", kScene);
    engine.setSwitch("Switch_Situation_Etape", "Etat_1er_Etape", kScene);
    engine.setSwitch("Switch_Temps_Meditation", "duree_06min", kScene);
    bool stopped = false;
    engine.postEvent("Play_Meditation_Voyage_01_Etape_01", kScene, "MyTravelMeditationScene",
                     audio::kCallbackMarker | audio::kCallbackEndOfEvent,
                     [&](const audio::CallbackInfo& info) {
                         if (info.kind != audio::CallbackKind::Marker) {
                             return;
                         }
                         if (info.label == "Meditation_Debut") {
                             c.debut = info.position;
                         } else if (info.label == "Meditation_End") {
                             c.end = info.position;
                             engine.postEvent("Stop_Meditation_Voyage_01_Etape_01", kScene);
                             stopped = true;
                         }
                     });
    double meditationTime = 0.0;
    while (!stopped && engine.time() < 370.0) {
        engine.setParameter("Game_Parameter_Meditation_Current_Time", static_cast<float>(meditationTime));
        engine.advance(kFrame);
        engine.deliverCallbacks();
        meditationTime += kFrame;
    }
    engine.advance(2.0); // the stop's fade
}

} // namespace

TEST(GuidedMeditationCapture, SixMinutesOfTheFirstStepHaveVoiceBedsAndTheirMarkers) {
    Capture c;
    playSixMinutes(c, false);
    ASSERT_GT(c.debut, 4.0) << "Meditation_Debut comes when the opening voice ends";
    EXPECT_NEAR(c.end, 360.0, 0.01) << "Meditation_End at the real duration of the six-minute variant";

    const double opening = soxRmsDb(c.wav, 4.5, c.debut - 5.0);
    const double bedsAfterOpening = soxRmsDb(c.wav, c.debut + 2.0, 15.0);
    EXPECT_GT(opening, bedsAfterOpening + 3.0) << "the opening voice stands above the beds";
    for (double at = 15.0; at < 345.0; at += 30.0) {
        const double level = soxRmsDb(c.wav, at, 5.0);
        EXPECT_GT(level, -40.0) << "beds under the session at " << at << " s";
        EXPECT_LT(level, -12.0) << "a comfortable level at " << at << " s";
    }
    const double after = soxRmsDb(c.wav, 361.0, 0.5);
    EXPECT_LT(after, -60.0) << "silence once stopped";
    std::printf("capture %s: Meditation_Debut %.3f s, Meditation_End %.3f s, opening %.1f dB, beds %.1f dB, "
                "after the stop "
                "%.1f dB\n",
                c.wav.c_str(), c.debut, c.end, opening, bedsAfterOpening, after);
}

TEST(GuidedMeditationCapture, TheReplayOpeningIsShorterAndMovesTheDebutMarker) {
    Capture first;
    playSixMinutes(first, false);
    Capture replay;
    playSixMinutes(replay, true);
    EXPECT_LT(replay.debut, first.debut);
    EXPECT_NEAR(replay.end, 360.0, 0.01);
}

TEST(GuidedMeditationCapture, TheThreeBusesSitAtMatchingLevels) {
    Capture voice;
    playSixMinutes(voice, false, "Game_Parameter_Volume_Bus_Voice");
    Capture music;
    playSixMinutes(music, false, "Game_Parameter_Volume_Bus_Music");
    Capture ambience;
    playSixMinutes(ambience, false, "Game_Parameter_Volume_Bus_Ambiance");
    // The voice where it speaks (the opening), the beds in the middle of the session.
    const double voiceDb = soxRmsDb(voice.wav, 4.5, voice.debut - 5.0);
    const double musicDb = soxRmsDb(music.wav, 60.0, 240.0);
    const double ambienceDb = soxRmsDb(ambience.wav, 60.0, 240.0);
    std::printf(
        "bus levels (RMS): voice %.1f dB, music %.1f dB, ambience %.1f dB; peaks: voice %.1f, music %.1f, "
        "ambience %.1f dB\n",
        voiceDb, musicDb, ambienceDb, soxLevelDb(voice.wav, 0, 362, "Pk lev dB"),
        soxLevelDb(music.wav, 0, 362, "Pk lev dB"), soxLevelDb(ambience.wav, 0, 362, "Pk lev dB"));
    // The voice leads, a few dB above beds that match each other.
    EXPECT_NEAR(voiceDb, -23.0, 3.0);
    EXPECT_NEAR(musicDb, ambienceDb, 4.0);
    EXPECT_GT(voiceDb - std::max(musicDb, ambienceDb), 3.0);
    EXPECT_LT(voiceDb - std::min(musicDb, ambienceDb), 12.0);
}

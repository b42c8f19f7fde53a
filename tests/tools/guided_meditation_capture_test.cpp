// The six-minute guided meditation of the first travel's first step, played headless through the
// audio engine exactly as the meditation scene drives it, captured to WAV and measured with sox.
#include "audio/engine.hpp"
#include "process.hpp"
#include "tools_fixture.hpp"

#include <algorithm>
#include <cmath>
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

// A guided step as the meditation scene plays it: which one, from which package, for how long.
struct Session {
    std::string package = "ULO_TRAVEL_1_AMORCE_EN.pck";
    std::string bank = "SoundBank_Ulo_Voyage_01_Amorce";
    std::string step = "Voyage_01_Etape_01";
    std::string length = "duree_06min";
    double seconds = 360.0;
};

// `soloBus`: only that volume parameter is up, the other two buses are silent.
void playStep(Capture& c, const Session& session, bool replay, const std::string& soloBus = {}) {
    c.wav = fs::temp_directory_path() /
            ("ulo_capture_" + std::to_string(::getpid()) + "_" + session.step + "_" + session.length + "_" +
             std::string(replay ? "replay" : "first") + (soloBus.empty() ? "" : "_" + soloBus) + ".wav");
    audio::EngineConfig config;
    config.capturePath = c.wav;
    audio::Engine engine(config);
    engine.addBasePath(tools_test::coreAudioDir());
    engine.loadFilePackage("ULO_CORE_EN.pck");
    engine.loadBank("SoundBank_Ulo_Core.bnk");
    engine.addBasePath(tools_test::bucketRoot() / kTravelId);
    EXPECT_TRUE(engine.loadFilePackage(session.package));
    EXPECT_TRUE(engine.loadBank(session.bank));
    for (const char* bus : {"Game_Parameter_Volume_Bus_Music", "Game_Parameter_Volume_Bus_Ambiance",
                            "Game_Parameter_Volume_Bus_Voice"}) {
        const bool up = soloBus.empty() || soloBus == bus;
        engine.setParameter(bus, up ? -0.375f : -96.0f); // the application's default volume is 0.75
    }
    constexpr audio::ObjectId kScene = 7;
    engine.setSwitch("Switch_Situation", replay ? "Etat_rejoue" : "Etat_1er_fois", kScene);
    engine.setSwitch("Switch_Situation_Voyage", "Etat_1er_Voyage", kScene);
    engine.setSwitch("Switch_Situation_Etape", "Etat_1er_Etape", kScene);
    engine.setSwitch("Switch_Temps_Meditation", session.length, kScene);
    bool stopped = false;
    engine.postEvent("Play_Meditation_" + session.step, kScene, "MyTravelMeditationScene",
                     audio::kCallbackMarker | audio::kCallbackEndOfEvent,
                     [&](const audio::CallbackInfo& info) {
                         if (info.kind != audio::CallbackKind::Marker) {
                             return;
                         }
                         if (info.label == "Meditation_Debut") {
                             c.debut = info.position;
                         } else if (info.label == "Meditation_End") {
                             c.end = info.position;
                             engine.postEvent("Stop_Meditation_" + session.step, kScene);
                             stopped = true;
                         }
                     });
    double meditationTime = 0.0;
    while (!stopped && engine.time() < session.seconds + 10.0) {
        engine.setParameter("Game_Parameter_Meditation_Current_Time", static_cast<float>(meditationTime));
        engine.advance(kFrame);
        engine.deliverCallbacks();
        meditationTime += kFrame;
    }
    engine.advance(2.0); // the stop's fade
}

void playSixMinutes(Capture& c, bool replay, const std::string& soloBus = {}) {
    playStep(c, Session{}, replay, soloBus);
}

// The capture as float samples, through sox (the capture's own format is the engine's business).
std::vector<float> captureSamples(const fs::path& wav) {
    const fs::path raw = wav.string() + ".f32";
    std::string error;
    EXPECT_TRUE(content_builder::runProgram(
        {"sox", wav.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "2", raw.string()},
        wav.string() + ".stats.txt", error))
        << error;
    std::ifstream in(raw, std::ios::binary | std::ios::ate);
    std::vector<float> samples(static_cast<std::size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    std::error_code ec;
    fs::remove(raw, ec);
    return samples;
}

// The largest change from one frame to the next over [from, to) seconds, either channel.
float largestStep(const std::vector<float>& s, double from, double to) {
    const auto first = static_cast<std::size_t>(from * 48000.0);
    const auto last = std::min(s.size() / 2, static_cast<std::size_t>(to * 48000.0));
    float step = 0.0f;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i) {
        for (std::size_t c = 0; c < 2; ++c) {
            step = std::max(step, std::fabs(s[2 * i + c] - s[2 * (i - 1) + c]));
        }
    }
    return step;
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

// Forty minutes of a step with a cue of its own (the monastery bell over the mountain wind): the
// ambience loop comes round twenty times and the music's sixteen, and neither their samples nor
// their levels show where.
void checkSeams(const fs::path& wav, double loop, const char* bus) {
    const std::vector<float> samples = captureSamples(wav);
    for (double at = loop; at < 2380.0; at += loop) {
        // No jump at the seam beyond what the sound itself does in the seconds around it.
        const float seam = largestStep(samples, at - 0.005, at + 0.005);
        const float around =
            std::max(largestStep(samples, at - 2.0, at - 0.005), largestStep(samples, at + 0.005, at + 2.0));
        EXPECT_LE(seam, around) << bus << ": the loop's seam at " << at << " s";
    }
    double quietest = 0.0;
    double loudest = -200.0;
    for (double at = 30.0; at < 2360.0; at += 30.0) {
        const double level = soxRmsDb(wav, at, 30.0);
        quietest = at == 30.0 ? level : std::min(quietest, level);
        loudest = std::max(loudest, level);
    }
    EXPECT_LT(loudest - quietest, 6.0) << bus << " holds its level through the session";
    std::printf("40 min, %s alone: 30 s levels %.1f to %.1f dB RMS, the whole %.1f dB RMS, peak %.1f dB\n",
                bus, quietest, loudest, soxRmsDb(wav, 20.0, 2360.0), soxLevelDb(wav, 0, 2402, "Pk lev dB"));
}

TEST(GuidedMeditationCapture, FortyMinutesOfAStepHaveNoSeamNoClickAndASteadyLevel) {
    Session session;
    session.package = "ULO_TRAVEL_1_FULL_EN.pck";
    session.bank = "SoundBank_Ulo_Voyage_01_Full";
    session.step = "Voyage_01_Etape_03";
    session.length = "duree_40min";
    session.seconds = 2400.0;
    Capture ambience;
    playStep(ambience, session, false, "Game_Parameter_Volume_Bus_Ambiance");
    EXPECT_NEAR(ambience.end, 2400.0, 0.01);
    checkSeams(ambience.wav, 120.0, "ambience");
    Capture music;
    playStep(music, session, false, "Game_Parameter_Volume_Bus_Music");
    checkSeams(music.wav, 150.0, "music");
}

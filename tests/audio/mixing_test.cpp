/*
 * Measures the mixed sound itself: levels, fades, bus volume, the placing of clips, and the
 * capture file. A test loads a bank, posts an event and runs the engine, then takes rms() or
 * peak() over a window of the mix given in seconds since the engine began. Those windows depend on
 * the sum of the earlier run() calls, so changing one duration shifts the checks after it.
 */
#include "audio_fixture.hpp"

#include <cmath>
#include <cstring>
#include <fstream>

namespace audio_test {
namespace {

using Clip = BankWriter::Clip;

constexpr double kToneRms = 0.25 / 1.41421356; // sine of peak 0.25

class MixingTest : public AudioFixture {
protected:
    // The curve is a straight line from (-96, -96) to (6, 6), so the parameter's value is the bus
    // level in dB, and its default of 0 leaves the loop unchanged. The sound's own volumeDb is
    // applied separately.
    void loadLoop(double volumeDb = 0.0) {
        BankWriter bank;
        bank.parameter("Game_Parameter_Volume_Bus_Music", -96, 6, 0)
            .busVolume("music", "Game_Parameter_Volume_Bus_Music", {{-96, -96}, {6, 6}})
            .sound("Loop", "tone.ogg", "music", true, volumeDb)
            .event("Play_Loop", {{"play", "Loop"}})
            .event("Stop_Loop", {{"stop", "Loop", 0.5}});
        loadContent(bank);
    }
};

TEST_F(MixingTest, ALoopPlaysAtItsLevel) {
    loadLoop(-6.0);
    postRecorded("Play_Loop");
    run(2.0); // four times round the 0.5 s medium
    // -6 dB is a factor of 10^(-0.3), about 0.501, so roughly 0.089 is expected.
    EXPECT_NEAR(rms(0.1, 1.9), kToneRms * std::pow(10.0, -6.0 / 20.0), 0.005);
    EXPECT_TRUE(delivered_.empty()) << "a loop has no end of its own";
}

TEST_F(MixingTest, AStopFadesOverItsTimeThenEnds) {
    loadLoop();
    PlayingId id = postRecorded("Play_Loop");
    run(1.0);
    engine_->stopPlaying(id, 100);
    run(0.5);
    EXPECT_NEAR(rms(0.9, 1.0), kToneRms, 0.005);
    EXPECT_NEAR(rms(1.04, 1.06), kToneRms * 0.5, 0.01); // half way down the linear fade
    // The gain falls from 0.1 to 0 in this last tenth of the fade, an RMS of about 0.06 of the
    // full tone, well under the limit.
    EXPECT_LT(rms(1.09, 1.1), kToneRms * 0.15);
    EXPECT_LT(peak(1.1, 1.5), 1e-6);
    ASSERT_EQ(labels(), (std::vector<std::string>{"<end>"}));
    EXPECT_NEAR(delivered_[0].time, 1.1, kFrame + 1e-6);
    EXPECT_FALSE(engine_->isPlaying(id));
}

TEST_F(MixingTest, AStopActionUsesItsOwnFade) {
    loadLoop();
    postRecorded("Play_Loop");
    run(1.0);
    engine_->postEvent("Stop_Loop", kObject);
    run(1.0);
    // The action's 0.5 s fade runs from 1.0 s to 1.5 s, so the gain is one half at 1.25 s.
    EXPECT_NEAR(rms(1.24, 1.26), kToneRms * 0.5, 0.01);
    EXPECT_LT(peak(1.51, 2.0), 1e-6);
}

TEST_F(MixingTest, TheVolumeParameterMovesTheBusLevel) {
    loadLoop();
    postRecorded("Play_Loop");
    struct Case {
        float parameter;
        double gain;
    };
    double t = 0.0;
    // Each gain is 10^(dB / 20), so -19.5 gives 0.106 and 6 gives 1.995. At -96 the result is
    // about 0.000016, zero within the tolerance, and -200, below the parameter's range, must be
    // silent too. One loop plays through all the cases, so the last one also shows the level
    // coming back from silence.
    for (Case c : {Case{0.0f, 1.0}, Case{-6.0f, 0.501}, Case{-19.5f, 0.106}, Case{6.0f, 1.995},
                   Case{-96.0f, 0.0}, Case{-200.0f, 0.0}, Case{-0.375f, 0.958}}) {
        SCOPED_TRACE(c.parameter);
        engine_->setParameter("Game_Parameter_Volume_Bus_Music", c.parameter);
        run(0.5);
        // Skips the first 50 ms after the change, so that the move from the previous level is not
        // measured.
        EXPECT_NEAR(rms(t + 0.05, t + 0.5), kToneRms * c.gain, 0.004);
        EXPECT_NEAR(engine_->busGain("music"), c.gain, 0.002);
        t += 0.5;
    }
}

TEST_F(MixingTest, AParameterSetBeforeItsBankLoadsStillApplies) {
    engine_->setParameter("Game_Parameter_Volume_Bus_Music", -96.0f);
    // No loaded bank knows the parameter yet, which is logged once, but the value is kept and wins
    // over the bank's default of 0.
    EXPECT_EQ(countLogContaining("Game_Parameter_Volume_Bus_Music"), 1u);
    loadLoop();
    postRecorded("Play_Loop");
    run(0.5);
    EXPECT_LT(peak(0.0, 0.5), 1e-6);
    EXPECT_FLOAT_EQ(engine_->parameter("Game_Parameter_Volume_Bus_Music"), -96.0f);
}

TEST_F(MixingTest, ClipsStartOnTheirSampleWithTheirFades) {
    BankWriter bank;
    bank.sound("Tone", "long.ogg", "voice")
        .timeline("Piece", 2.0, {Clip{0.5, "Tone", 1.0, 0.2, 0.2, 0.0}}, {})
        .event("Play", {{"play", "Piece"}});
    loadContent(bank);
    postRecorded("Play");
    run(2.0);
    // The mix holds two interleaved channels, so the index is halved to get a frame number. Two
    // frames of tolerance are needed because a sine under a fade in starts at or near zero and may
    // stay below the threshold at first.
    auto first = std::find_if(mix_.begin(), mix_.end(), [](float v) { return std::fabs(v) > 1e-7f; });
    ASSERT_NE(first, mix_.end());
    EXPECT_NEAR(static_cast<double>((first - mix_.begin()) / 2), 0.5 * kSampleRate, 2.0);
    // The clip runs from 0.5 s to 1.5 s with fades of 0.2 s, so they are half way at 0.6 s and 1.4
    // s.
    EXPECT_NEAR(rms(0.59, 0.61), kToneRms * 0.5, 0.01); // half way up the fade in
    EXPECT_NEAR(rms(0.8, 1.2), kToneRms, 0.005);
    EXPECT_NEAR(rms(1.39, 1.41), kToneRms * 0.5, 0.01); // half way down the fade out
    EXPECT_LT(peak(1.5, 2.0), 1e-6);
}

TEST_F(MixingTest, UnloadingABankStopsItsSounds) {
    loadLoop();
    PlayingId id = postRecorded("Play_Loop");
    run(0.5);
    engine_->unloadBank("Test.bnk");
    run(0.2);
    EXPECT_LT(peak(0.6, 0.7), 1e-6);
    EXPECT_FALSE(engine_->isPlaying(id));
    EXPECT_EQ(engine_->postEvent("Play_Loop", kObject), 0u);
}

TEST_F(MixingTest, HeadlessCaptureWritesWhatWasMixed) {
    EngineConfig config;
    config.capturePath = folder_ / "capture.wav";
    makeEngine(config);
    loadLoop();
    postRecorded("Play_Loop");
    run(1.0);
    engine_.reset(); // closes the file
    std::ifstream in(folder_ / "capture.wav", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One second is 48000 frames of two 4-byte float samples, 384000 bytes, which follow the first
    // 58 bytes of the file.
    ASSERT_EQ(bytes.size(), 58u + 48000u * 2u * 4u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    float sample = 0.0f;
    double sum = 0.0;
    for (std::size_t i = 58; i + 4 <= bytes.size(); i += 4) {
        // Copied because the char buffer gives no guarantee of alignment for a float.
        std::memcpy(&sample, bytes.data() + i, 4);
        sum += static_cast<double>(sample) * sample;
    }
    EXPECT_NEAR(std::sqrt(sum / (48000.0 * 2.0)), kToneRms, 0.005);
}

} // namespace
} // namespace audio_test

#include "audio_fixture.hpp"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace audio_test {
namespace {

BankWriter toneTimeline() {
    BankWriter bank;
    bank.sound("Tone", "tone.ogg", "music")
        .timeline("T", 0.3, {{0.0, "Tone"}}, {{0.1, "m"}})
        .event("Play", {{"play", "T"}});
    return bank;
}

// The real device path, on SDL's dummy driver: its callback runs on SDL's own thread in real time.
// The event is posted while the device is still opening in the background, as at start-up.
TEST_F(AudioFixture, TheDeviceThreadPlaysAndCallbacksStillArriveOnTheMainThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineConfig config;
    config.mode = EngineConfig::Mode::Device;
    makeEngine(config);
    engine_->advance(0.5); // most likely before the opening has ended: mixed on the clock
    std::uint64_t lastMixed = engine_->mixedFrames();
    loadContent(toneTimeline());
    std::thread::id main = std::this_thread::get_id();
    bool onMain = true;
    engine_->postEvent("Play", kObject, "Obj", kCallbackEndOfEvent | kCallbackMarker,
                       [&](const CallbackInfo& info) {
                           onMain = onMain && std::this_thread::get_id() == main;
                           delivered_.push_back({engine_->time(), info});
                       });
    bool mixedOnlyGrew = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (delivered_.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        engine_->advance(kFrame);
        engine_->deliverCallbacks();
        mixedOnlyGrew = mixedOnlyGrew && engine_->mixedFrames() >= lastMixed;
        lastMixed = engine_->mixedFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool device = engine_->waitForDevice();
    unsetenv("SDL_AUDIODRIVER");
    if (!device) {
        GTEST_SKIP() << "no SDL audio driver";
    }
    EXPECT_EQ(labels(), (std::vector<std::string>{"m", "<end>"}));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(mixedOnlyGrew) << "the device plays on from where mixing on the clock stopped";
    ASSERT_EQ(delivered_.size(), 2u);
    EXPECT_GE(delivered_[1].time, 0.8 - 1e-9) << "the end is not heard before the timeline has played";
    EXPECT_GT(engine_->mixedFrames(), 0u);
}

// No driver at all: the opening fails in the background and the engine mixes on the
// application's clock, callbacks at their exact times.
TEST_F(AudioFixture, WithoutADeviceTheEngineMixesOnTheApplicationsClock) {
    while (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO); // an earlier test's driver is kept otherwise
    }
    setenv("SDL_AUDIODRIVER", "ulo-no-such-driver", 1);
    EngineConfig config;
    config.mode = EngineConfig::Mode::Device;
    makeEngine(config);
    loadContent(toneTimeline());
    postRecorded("Play");
    EXPECT_FALSE(engine_->waitForDevice());
    unsetenv("SDL_AUDIODRIVER");
    run(0.5);
    EXPECT_EQ(countLogContaining("Audio: no audio device"), 1u);
    EXPECT_EQ(countLogContaining("headless mixing on the application's clock instead"), 1u);
    EXPECT_EQ(labels(), (std::vector<std::string>{"m", "<end>"}));
    ASSERT_EQ(delivered_.size(), 2u);
    EXPECT_NEAR(delivered_[0].time, 0.1, kFrame);
    EXPECT_NEAR(delivered_[1].time, 0.3, kFrame);
}

} // namespace
} // namespace audio_test

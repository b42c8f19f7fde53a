#include "audio_fixture.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace audio_test {
namespace {

// The real device path, on SDL's dummy driver: its callback runs on SDL's own thread in real time.
TEST_F(AudioFixture, TheDeviceThreadPlaysAndCallbacksStillArriveOnTheMainThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineConfig config;
    config.mode = EngineConfig::Mode::Device;
    makeEngine(config);
    if (!engine_->deviceActive()) {
        GTEST_SKIP() << "no SDL audio driver";
    }
    BankWriter bank;
    bank.sound("Tone", "tone.ogg", "music")
        .timeline("T", 0.3, {{0.0, "Tone"}}, {{0.1, "m"}})
        .event("Play", {{"play", "T"}});
    loadContent(bank);
    std::thread::id main = std::this_thread::get_id();
    bool onMain = true;
    engine_->postEvent("Play", kObject, "Obj", kCallbackEndOfEvent | kCallbackMarker,
                       [&](const CallbackInfo& info) {
                           onMain = onMain && std::this_thread::get_id() == main;
                           delivered_.push_back({0.0, info});
                       });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (delivered_.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        engine_->advance(kFrame);
        engine_->deliverCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(labels(), (std::vector<std::string>{"m", "<end>"}));
    EXPECT_TRUE(onMain);
    EXPECT_GT(engine_->mixedFrames(), 0u);
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace audio_test

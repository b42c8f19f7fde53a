#pragma once

#include "log.hpp"
#include "mixer.hpp"
#include "spsc_ring.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace audio::detail {

// The sound card. A mixing thread of ours keeps a small ring of mixed frames filled ahead of the
// SDL callback, so the callback itself only copies (no decoding, locks or allocation there).
//
// Threads: startOpening() starts SDL's audio and opens the device on an opener thread, since that
// takes milliseconds (far more with a sound server that does not answer) and the first frame
// should not wait for it. Until the main thread takes the device (take()), the engine mixes on
// the application's clock, and nothing else here is touched by the opener. Every other call is
// made on the main thread.
class DeviceOutput {
public:
    enum class Opening { None, Pending, Arrived, Failed };

    DeviceOutput(Mixer& mixer, Log& log);
    ~DeviceOutput();
    void startOpening(int bufferFrames);
    // When the opening has ended (with `wait`, once it has), takes its outcome: Arrived once, the
    // device then playing on from the mixer's frame `framesSoFar`; Failed once, the reason logged.
    Opening take(bool wait, std::uint64_t framesSoFar);
    void close();
    void pause(bool paused);
    bool active() const { return device_ != 0; }
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    std::uint64_t mixedFrames() const { return mixed_.load(std::memory_order_relaxed); }
    // Mixed frames the card has taken: what has been heard, give or take its own buffer.
    std::uint64_t playedFrames() const { return played_.load(std::memory_order_relaxed); }

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void open(int bufferFrames); // on the opener thread
    void play();                 // on the mixing thread
    void mixAhead();

    Mixer& mixer_;
    Log& log_;
    std::thread opener_;
    std::atomic<bool> openEnded_{false};
    std::uint32_t opened_ = 0; // written by the opener before openEnded_
    std::string failure_;      // likewise
    std::uint32_t device_ = 0; // set when taken
    SpscRing<float> ring_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex pauseMutex_; // the mixing thread starts the card unless a pause came first
    bool started_ = false;
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> underruns_{0};
    std::atomic<std::uint64_t> mixed_{0};
    std::atomic<std::uint64_t> played_{0};
};

} // namespace audio::detail

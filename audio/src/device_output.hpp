#pragma once

#include "log.hpp"
#include "mixer.hpp"
#include "spsc_ring.hpp"

#include <atomic>
#include <cstdint>
#include <thread>

namespace audio::detail {

// The sound card. A mixing thread of ours keeps a small ring of mixed frames filled ahead of the
// SDL callback, so the callback itself only copies (no decoding, locks or allocation there).
class DeviceOutput {
public:
    DeviceOutput(Mixer& mixer, Log& log);
    ~DeviceOutput();
    bool open(int bufferFrames);
    void close();
    void pause(bool paused);
    bool active() const { return device_ != 0; }
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    std::uint64_t mixedFrames() const { return mixed_.load(std::memory_order_relaxed); }
    // Mixed frames the card has taken: what has been heard, give or take its own buffer.
    std::uint64_t playedFrames() const { return played_.load(std::memory_order_relaxed); }

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void mixLoop();

    Mixer& mixer_;
    Log& log_;
    std::uint32_t device_ = 0;
    SpscRing<float> ring_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> underruns_{0};
    std::atomic<std::uint64_t> mixed_{0};
    std::atomic<std::uint64_t> played_{0};
};

} // namespace audio::detail

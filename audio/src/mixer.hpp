#pragma once

#include "bank_model.hpp"
#include "playback.hpp"
#include "spsc_ring.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio::detail {

// Main thread -> mixer.
struct Command {
    enum class Kind { Start, StopPlaying, Act, StopObject, StopBank, BusGain };
    Kind kind = Kind::Start;
    Playback* playback = nullptr; // Start
    PlayingId playingId = 0;      // StopPlaying
    ObjectId object = 0;          // Act (unless anyObject), StopObject
    bool anyObject = false;
    std::uint32_t key = 0; // Act: root structure; StopBank: bank serial
    ActionKind action = ActionKind::Stop;
    std::uint64_t fadeFrames = 0;
    int bus = 0;
    float gain = 1.0f;
};

// Mixer -> main thread. The playback stays alive until its End has been read.
struct Notice {
    enum class Kind { Marker, End };
    Kind kind = Kind::End;
    Playback* playback = nullptr;
    std::uint32_t marker = 0;
    std::uint64_t at = 0; // output frame (counted from the first frame mixed) where it happens
};

// Mixes the playing structures, 48 kHz stereo float. Runs on one thread at a time (the device's
// mixing thread, or the main thread when headless); it never locks, allocates or opens a file.
class Mixer {
public:
    static constexpr std::size_t kBlockFrames = 256;
    static constexpr std::size_t kMaxPlaybacks = 1024;

    Mixer(SpscRing<Command>& commands, SpscRing<Notice>& notices);
    // Writes `frames` interleaved stereo frames (overwrites `out`).
    void render(float* out, std::size_t frames);
    // Only when no thread is mixing: hands back everything still playing, for deletion.
    std::vector<Playback*> takeAll();

private:
    void applyCommands();
    void applyCommand(const Command& c);
    void renderBlock(float* out, std::size_t frames);
    // Returns false when the playback is done and its End was sent.
    bool renderPlayback(Playback& p, float* out, std::size_t frames);
    void mixVoice(const Playback& p, Voice& v, float* out, std::size_t frames);
    static void setFade(Playback& p, float target, std::uint64_t frames);

    SpscRing<Command>& commands_;
    SpscRing<Notice>& notices_;
    std::vector<Playback*> active_;
    std::uint64_t clock_ = 0; // frames mixed so far
    std::array<float, kBusCount> busCurrent_{};
    std::array<float, kBusCount> busTarget_{};
    std::array<std::array<float, kBlockFrames>, kBusCount> busGain_{}; // bus x master, per frame
    std::array<float, kBlockFrames> envelope_{};
    std::array<float, kBlockFrames * 2> decoded_{};
};

} // namespace audio::detail

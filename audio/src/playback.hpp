#pragma once

#include "bank_model.hpp"
#include "vorbis_decoder.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace audio::detail {

inline constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

// One medium placed in a playing structure, in frames from the playback's start.
struct Voice {
    std::unique_ptr<VorbisDecoder> decoder;
    std::uint64_t start = 0;
    std::uint64_t end = kForever;
    std::uint64_t fadeIn = 0;
    std::uint64_t fadeOut = 0;
    float gain = 1.0f;
    int bus = 0;
    bool loop = false;
    bool exhausted = false; // audio thread: the medium ran out
};

struct PlaybackMarker {
    std::uint64_t frame = 0;
    std::string label;
};

// Everything one play action set going. Built and destroyed on the main thread; while it is
// playing only the mixer touches it.
struct Playback {
    PlayingId playingId = 0;
    ObjectId object = 0;
    std::uint32_t rootKey = 0; // hash of the structure the play action named
    std::uint32_t bankSerial = 0;
    std::vector<Voice> voices;
    std::vector<PlaybackMarker> markers; // sorted by frame
    std::uint64_t length = 0;            // kForever for a loop outside a timeline
    std::uint64_t fadeIn = 0;

    // Mixer state.
    std::uint64_t position = 0;
    std::size_t nextMarker = 0;
    float envelope = 1.0f;
    float envelopeTarget = 1.0f;
    float envelopeStep = 0.0f;
    bool stopping = false;
    bool pausing = false;
    bool frozen = false;
    bool finished = false;
};

} // namespace audio::detail

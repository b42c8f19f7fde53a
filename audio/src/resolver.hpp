#pragma once

#include "bank_model.hpp"
#include "log.hpp"
#include "memory_archive.hpp"
#include "playback.hpp"

#include <functional>
#include <map>
#include <random>
#include <string>

namespace audio::detail {

// What the resolver needs from the engine while it turns a structure into a playback.
struct ResolveContext {
    const Bank& bank;
    std::function<Bytes(std::string_view media)> findMedia;
    // The object's state for a switch group, empty when it has none.
    std::function<std::string(std::string_view group)> switchState;
    std::map<std::string, std::size_t>& lastRandomChild;
    std::mt19937& random;
    Log& log;
};

inline std::uint64_t secondsToFrames(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::uint64_t>(seconds * kSampleRate + 0.5);
}

// Fills `out` with the voices and markers of `structure`, all decided now (switch states, random
// picks, media opened), so the mixer only plays. Returns the length in frames (kForever for a loop).
std::uint64_t resolveStructure(const Structure& structure, ResolveContext& context, Playback& out);

} // namespace audio::detail

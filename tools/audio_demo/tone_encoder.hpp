#pragma once

#include <cstdint>
#include <vector>

namespace audio_demo {

// Interleaved stereo float samples at 48 kHz.
using Samples = std::vector<float>;

// A sine of `frequency` Hz and peak `amplitude`, the same on both channels.
Samples sine(double frequency, double seconds, double amplitude);
// Adds `other` into `into` (the longer length wins).
void mixInto(Samples& into, const Samples& other);
// A struck bell: a few partials with an exponential decay.
Samples bell(double frequency, double seconds, double amplitude);
// Soft noise through a one-pole low-pass, a wind-like bed.
Samples wind(double seconds, double amplitude, std::uint32_t seed);

// Ogg Vorbis of the samples (48 kHz stereo), quality 0.4.
std::vector<std::uint8_t> encodeOgg(const Samples& samples);

} // namespace audio_demo

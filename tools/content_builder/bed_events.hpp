#pragma once

#include "samples.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace content_builder {

// Seeded randomness for beds: the same recipe gives the same sound on every build, and yet no two
// waves, gusts or birds of a loop are alike.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform(double lo, double hi); // in [lo, hi)
    std::size_t below(std::size_t n);     // in [0, n)

private:
    std::uint64_t state_;
};

// One placed event: when, which variant, how loud, where between the speakers (-1 left, 1 right).
struct PlacedEvent {
    double at = 0.0;
    std::size_t variant = 0;
    double gainDb = 0.0;
    double pan = 0.0;
};

struct Scatter {
    double minGap = 0.0; // seconds between events, chosen evenly in [minGap, maxGap)
    double maxGap = 0.0;
    std::size_t variants = 1;
    double spreadDb = 0.0; // each event between -spreadDb and 0 dB
    double panWidth = 0.0; // each event panned within [-panWidth, panWidth]
};

// Events over a loop of `length` seconds at uneven gaps, the gap across the loop's end included;
// consecutive events never use the same variant when there are several.
std::vector<PlacedEvent> scatterEvents(const Scatter& scatter, double length, std::uint64_t seed);

// Fills "{rand:LO:HI}" (a number) and "{pick:A|B|C}" (one of the texts) places in sox arguments
// with values drawn for variant `variant`.
std::vector<std::string> variantArgs(const std::vector<std::string>& args, std::size_t variant,
                                     std::uint64_t seed);

// A slow swell (gusts, a breathing sea): gain points at uneven intervals in [minPeriod, maxPeriod)
// between -depthDb and 0 dB, joined by raised-cosine curves, the last joined back to the first.
void applySwell(Samples& samples, double minPeriod, double maxPeriod, double depthDb, std::uint64_t seed);

// Adds `event` (mono or stereo) at `frame` of a loop, wrapping round its end, with a gain and a pan
// (equal-power; a stereo event is balanced).
void mixEvent(Samples& into, const Samples& event, std::size_t frame, double gainDb, double pan, bool wrap);

} // namespace content_builder

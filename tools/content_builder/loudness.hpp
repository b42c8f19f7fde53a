#pragma once

#include "samples.hpp"

namespace content_builder {

// Perceived level of beds. Plain RMS lets a bed of rumble read as loud as one of leaves, although
// the rumble is barely heard (and not at all on small speakers); the A-weighting follows the ear at
// quiet listening levels, which is where meditation beds sit.

// A-weighted RMS in dBFS of the 50 ms windows louder than -70 dBFS (A-weighted). A loop is
// filtered as a ring, so its head is weighed as if it followed its own tail.
double aWeightedDb(const Samples& samples, bool loop);

// Share (0 to 1) of the energy below `hz`.
double energyShareBelow(const Samples& samples, double hz);

// Fourth-order Butterworth high-pass at `hz`, filtering a loop as a ring so that it stays seamless.
void highpass(Samples& samples, double hz, bool loop);

} // namespace content_builder

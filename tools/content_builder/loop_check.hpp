#pragma once

#include "samples.hpp"

#include <filesystem>
#include <string>

namespace content_builder {

// How a loop runs from its last sample into its first, once encoded. A lossy encoder shapes each end
// on its own, so a cross-fade that is clean in PCM can click after encoding.
struct LoopFigures {
    std::size_t frames = 0;
    double jump = 0.0;        // largest change from the last frame to the first, over the channels
    double largestStep = 0.0; // largest change between neighbouring frames in the seconds either side of it
    // The seam clicks when it jumps further than the sound itself moves from one sample to the next
    // around it. (The whole loop is no measure: one bell strike would excuse a click in a smooth pad.)
    bool clicks() const { return jump > largestStep; }
};

// `around`: the seconds at each end of the loop the seam is measured against.
LoopFigures loopFigures(const Samples& loop, double around = 2.0);

// Decodes an Ogg Vorbis file with sox (in `scratch`) and measures its seam. False, with `error`
// set, when it cannot be decoded.
bool checkEncodedLoop(const std::filesystem::path& ogg, int channels, const std::filesystem::path& scratch,
                      LoopFigures& out, std::string& error);

} // namespace content_builder

/*
 * Measures whether a loop's seam jumps more than the sound around it does. checkEncodedLoop has
 * sox decode the file to raw floats beside `scratch`, reads them back and passes them to
 * loopFigures.
 */
#include "loop_check.hpp"

#include "process.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace content_builder {

LoopFigures loopFigures(const Samples& loop, double around) {
    LoopFigures f;
    f.frames = loop.frames();
    const std::size_t ch = static_cast<std::size_t>(loop.channels);
    if (f.frames < 2) {
        return f;
    }
    auto step = [&](std::size_t to, std::size_t from) {
        double s = 0.0;
        for (std::size_t c = 0; c < ch; ++c) {
            s = std::max(s,
                         static_cast<double>(std::fabs(loop.data[to * ch + c] - loop.data[from * ch + c])));
        }
        return s;
    };
    f.jump = step(0, f.frames - 1);
    // Half the loop at most, so that f.frames - i - 1 below cannot wrap under zero: 10 frames give
    // a span of 5, whose last pair is frames 5 and 4.
    const std::size_t span = std::min(f.frames / 2, static_cast<std::size_t>(around * kRate));
    for (std::size_t i = 1; i <= span; ++i) {
        f.largestStep = std::max({f.largestStep, step(i, i - 1), step(f.frames - i, f.frames - i - 1)});
    }
    return f;
}

bool checkEncodedLoop(const std::filesystem::path& ogg, int channels, const std::filesystem::path& scratch,
                      LoopFigures& out, std::string& error) {
    const std::string raw = scratch.string() + ".decoded.f32";
    if (!runProgram({"sox", "-R", ogg.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-r",
                     "48000", "-c", std::to_string(channels), raw},
                    scratch.string() + ".decode.log", error)) {
        return false;
    }
    Samples decoded;
    const bool ok = readRawFloat(raw, channels, decoded, error);
    // The decoded samples go whether or not they could be read; only a failed sox run returns
    // earlier and leaves its log behind.
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    std::filesystem::remove(scratch.string() + ".decode.log", ec);
    if (ok) {
        out = loopFigures(decoded);
    }
    return ok;
}

} // namespace content_builder

#include "loop_check.hpp"

#include "process.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace content_builder {

LoopFigures loopFigures(const Samples& loop) {
    LoopFigures f;
    f.frames = loop.frames();
    const std::size_t ch = static_cast<std::size_t>(loop.channels);
    if (f.frames < 2) {
        return f;
    }
    for (std::size_t c = 0; c < ch; ++c) {
        f.jump = std::max(f.jump,
                          static_cast<double>(std::fabs(loop.data[c] - loop.data[(f.frames - 1) * ch + c])));
    }
    for (std::size_t i = 1; i < f.frames; ++i) {
        for (std::size_t c = 0; c < ch; ++c) {
            f.largestStep =
                std::max(f.largestStep,
                         static_cast<double>(std::fabs(loop.data[i * ch + c] - loop.data[(i - 1) * ch + c])));
        }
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
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    std::filesystem::remove(scratch.string() + ".decode.log", ec);
    if (ok) {
        out = loopFigures(decoded);
    }
    return ok;
}

} // namespace content_builder

#pragma once

#include "memory_archive.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace audio::detail {

// Streams one Ogg Vorbis medium from memory. Opened on the main thread (header parsing allocates);
// read() and rewind() run on the mixing thread and touch no file.
class VorbisDecoder {
public:
    static std::unique_ptr<VorbisDecoder> open(Bytes bytes, std::string& error);
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    struct State; // the memory source; public only for the C callbacks
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    int rate() const { return rate_; }
    // Frames in the whole medium, or -1 when the stream does not say.
    std::int64_t frames() const { return frames_; }
    // Writes up to `frames` interleaved stereo frames; returns how many (0 at the end).
    std::size_t read(float* stereo, std::size_t frames);
    bool rewind();

private:
    VorbisDecoder() = default;
    std::unique_ptr<State> state_;
    int rate_ = 0;
    std::int64_t frames_ = -1;
};

} // namespace audio::detail

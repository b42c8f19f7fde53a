#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace audio::detail {

// 32-bit float stereo WAV; the sizes in the header are written when it closes.
class WavWriter {
public:
    bool open(const std::filesystem::path& path, int rate, int channels, std::string& error);
    void write(const float* interleaved, std::size_t frames);
    void close();
    ~WavWriter() { close(); }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    int channels_ = 2;
    int rate_ = 48000;
};

} // namespace audio::detail

/*
 * Streams interleaved float samples into a WAV file whose length is unknown until the end. open()
 * puts down a header with a data size of zero, write() appends samples and counts the bytes the
 * stream accepted, and close() returns to the start and overwrites that header with the final
 * count. The rate and channel count passed to open() are kept because close() builds the header
 * again from them.
 */
#include "wav_writer.hpp"

#include <cstring>

namespace audio::detail {

namespace {
// Lowest byte first, whatever the host's own order: 58 becomes 3a 00 00 00.
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::size_t kHeaderBytes = 58;

// RIFF, a float "fmt " chunk with its (empty) extension, the "fact" frame count, then "data".
void header(std::uint8_t (&h)[kHeaderBytes], int rate, int channels, std::uint64_t dataBytes) {
    // The size fields hold 32 bits. The cap leaves room for the 50 header bytes added to it below,
    // so the sum, 0xffffff32 at most, cannot wrap.
    std::uint32_t data = dataBytes > 0xffffff00u ? 0xffffff00u : static_cast<std::uint32_t>(dataBytes);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<std::uint32_t>(kHeaderBytes - 8) + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 18);
    put16(h + 20, 3); // IEEE float
    put16(h + 22, static_cast<std::uint16_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    put32(h + 28, static_cast<std::uint32_t>(rate * channels * 4));
    put16(h + 32, static_cast<std::uint16_t>(channels * 4));
    put16(h + 34, 32);
    put16(h + 36, 0);
    std::memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    // Frames, not samples: in stereo a frame is 8 bytes, so 48000 data bytes give 6000.
    put32(h + 46, data / static_cast<std::uint32_t>(channels * 4));
    std::memcpy(h + 50, "data", 4);
    put32(h + 54, data);
}
} // namespace

bool WavWriter::open(const std::filesystem::path& path, int rate, int channels, std::string& error) {
    // Finishes a file still open from an earlier call, before its counters are reset.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write " + path.string();
        return false;
    }
    channels_ = channels;
    dataBytes_ = 0;
    std::uint8_t h[kHeaderBytes];
    header(h, rate, channels, 0);
    std::fwrite(h, 1, sizeof h, file_);
    rate_ = rate;
    return true;
}

void WavWriter::write(const float* interleaved, std::size_t frames) {
    if (file_ != nullptr) {
        std::size_t n = frames * static_cast<std::size_t>(channels_);
        dataBytes_ += 4 * std::fwrite(interleaved, sizeof(float), n, file_);
    }
}

void WavWriter::close() {
    if (file_ == nullptr) {
        return;
    }
    std::uint8_t h[kHeaderBytes];
    header(h, rate_, channels_, dataBytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace audio::detail

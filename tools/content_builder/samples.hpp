#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

inline constexpr int kRate = 48000;

// Interleaved float samples at 48 kHz.
struct Samples {
    int channels = 2;
    std::vector<float> data;
    std::size_t frames() const {
        return channels == 0 ? 0 : data.size() / static_cast<std::size_t>(channels);
    }
    double seconds() const { return static_cast<double>(frames()) / kRate; }
};

bool readRawFloat(const std::filesystem::path& path, int channels, Samples& out, std::string& error);
bool writeRawFloat(const std::filesystem::path& path, const Samples& samples, std::string& error);

// Level of the parts that sound: the RMS in dBFS of the 50 ms windows louder than -50 dBFS, so
// the pauses of a voice do not pull its level down.
double activeRmsDb(const Samples& samples);
double peakDb(const Samples& samples);
void applyGainDb(Samples& samples, double db);

// Adds `layer` (converted to the channel count of `into`) at `frame`, growing `into` as needed,
// or wrapping around its end when `wrap` is set (a loop of fixed length).
void mixAt(Samples& into, const Samples& layer, std::size_t frame, double gainDb, bool wrap);

// Makes a loop of `frames` from a longer render: the part past the end is cross-faded into the
// head with equal-power curves, so the last sample runs on into the first without a click.
Samples seamlessLoop(const Samples& render, std::size_t frames);

} // namespace content_builder

/*
 * Reads, writes, measures and mixes interleaved float audio held in memory. The raw files have no
 * header, so the caller must know the channel count. Levels are in dB relative to a full scale of
 * 1.0, and silence reads as -120 instead of minus infinity. mixAt puts layers together and
 * seamlessLoop turns a render that is longer than needed into a loop.
 */
#include "samples.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace content_builder {

bool readRawFloat(const std::filesystem::path& path, int channels, Samples& out, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    // The file was opened at its end, so the position is its size in bytes.
    auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    out.channels = channels;
    out.data.assign(size / sizeof(float), 0.0f);
    in.read(reinterpret_cast<char*>(out.data.data()),
            static_cast<std::streamsize>(out.data.size() * sizeof(float)));
    // Drops a last frame that is not complete: 5 floats read as stereo make 2 frames, so 4 floats
    // stay.
    out.data.resize(out.frames() * static_cast<std::size_t>(channels));
    return true;
}

bool writeRawFloat(const std::filesystem::path& path, const Samples& samples, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(samples.data.data()),
              static_cast<std::streamsize>(samples.data.size() * sizeof(float)));
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

double activeRmsDb(const Samples& samples) {
    // 48000 / 20 = 2400 frames, which is 50 ms.
    const std::size_t window = kRate / 20;
    const std::size_t ch = static_cast<std::size_t>(samples.channels);
    // A mean square is a power, so the divisor is 10 and not 20: -50 dB becomes 0.00001.
    const double floor = std::pow(10.0, -50.0 / 10.0); // -50 dB as a mean square
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t start = 0; start < samples.frames(); start += window) {
        std::size_t end = std::min(samples.frames(), start + window);
        double s = 0.0;
        for (std::size_t i = start * ch; i < end * ch; ++i) {
            s += static_cast<double>(samples.data[i]) * samples.data[i];
        }
        std::size_t n = (end - start) * ch;
        if (n > 0 && s / static_cast<double>(n) > floor) {
            // Adds the energy and the sample count, not the window's level, so a short last window
            // weighs only as much as it holds.
            sum += s;
            count += n;
        }
    }
    if (count == 0) {
        return -120.0;
    }
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double peakDb(const Samples& samples) {
    float peak = 0.0f;
    for (float v : samples.data) {
        peak = std::max(peak, std::fabs(v));
    }
    // A peak of 0.5 gives about -6 dB. The test for 0 keeps log10 away from it.
    return peak <= 0.0f ? -120.0 : 20.0 * std::log10(peak);
}

void applyGainDb(Samples& samples, double db) {
    const float g = static_cast<float>(std::pow(10.0, db / 20.0));
    for (float& v : samples.data) {
        v *= g;
    }
}

void mixAt(Samples& into, const Samples& layer, std::size_t frame, double gainDb, bool wrap) {
    const float g = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    const std::size_t ch = static_cast<std::size_t>(into.channels);
    const std::size_t lch = static_cast<std::size_t>(layer.channels);
    // Growing comes before total is taken, so without wrap the modulo below never folds a frame
    // back. A gap between the old end and frame is filled with silence.
    if (!wrap && frame + layer.frames() > into.frames()) {
        into.data.resize((frame + layer.frames()) * ch, 0.0f);
    }
    const std::size_t total = into.frames();
    if (total == 0) {
        return;
    }
    for (std::size_t i = 0; i < layer.frames(); ++i) {
        // In a loop of 100 frames, frame 90 plus i = 15 lands on 5.
        std::size_t at = (frame + i) % total;
        for (std::size_t c = 0; c < ch; ++c) {
            // A mono layer feeds each channel of the target; a stereo layer mixed into mono gives
            // only its first channel.
            into.data[at * ch + c] += g * layer.data[i * lch + std::min(c, lch - 1)];
        }
    }
}

Samples seamlessLoop(const Samples& render, std::size_t frames) {
    Samples out;
    out.channels = render.channels;
    const std::size_t ch = static_cast<std::size_t>(render.channels);
    out.data.assign(frames * ch, 0.0f);
    const std::size_t available = render.frames();
    // A 13 s render for a 10 s loop leaves 3 s to blend. With nothing to spare there is no fade,
    // and a render that is too short leaves silence at the end.
    const std::size_t overlap = available > frames ? std::min(available - frames, frames) : 0;
    for (std::size_t i = 0; i < frames && i < available; ++i) {
        for (std::size_t c = 0; c < ch; ++c) {
            out.data[i * ch + c] = render.data[i * ch + c];
        }
    }
    for (std::size_t i = 0; i < overlap; ++i) {
        // At the start the faded-out tail has nearly full gain, so the loop opens with the
        // render's frame number frames, the one that follows the loop's last frame. The squares of
        // the sine and cosine gains add up to 1, which holds the power steady for unrelated sound.
        double t = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
        float in = static_cast<float>(std::sin(t * std::numbers::pi / 2.0));
        float outGain = static_cast<float>(std::cos(t * std::numbers::pi / 2.0));
        for (std::size_t c = 0; c < ch; ++c) {
            out.data[i * ch + c] =
                in * render.data[i * ch + c] + outGain * render.data[(frames + i) * ch + c];
        }
    }
    return out;
}

} // namespace content_builder

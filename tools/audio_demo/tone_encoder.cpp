/*
 * Synthesises the demo's tones as interleaved stereo floats at 48 kHz and encodes them to Ogg
 * Vorbis in memory. sine, bell and wind each return a new buffer, and mixInto adds one buffer to
 * another. encodeOgg then passes the finished samples through libvorbis for compression and libogg
 * for paging, and returns the bytes of a complete stream.
 */
#include "tone_encoder.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vorbis/vorbisenc.h>

namespace audio_demo {

Samples sine(double frequency, double seconds, double amplitude) {
    // Fractions of a frame are cut off. For 4 s this is 192000 frames, so 384000 floats, with
    // frame i at 2i (left) and 2i + 1 (right).
    auto frames = static_cast<std::size_t>(seconds * 48000.0);
    Samples out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 48000.0));
        out[2 * i] = v;
        out[2 * i + 1] = v;
    }
    return out;
}

void mixInto(Samples& into, const Samples& other) {
    if (other.size() > into.size()) {
        into.resize(other.size(), 0.0f);
    }
    // The resize has made into at least as long as other, so the index stays in range. Sums are
    // not limited: two peaks of 0.25 can reach 0.5.
    for (std::size_t i = 0; i < other.size(); ++i) {
        into[i] += other[i];
    }
}

Samples bell(double frequency, double seconds, double amplitude) {
    auto frames = static_cast<std::size_t>(seconds * 48000.0);
    Samples out(frames * 2);
    // Each pair is a frequency ratio and a level. A 392 Hz bell also sounds at about 1082 and 2117
    // Hz.
    const double partials[][2] = {{1.0, 1.0}, {2.76, 0.4}, {5.4, 0.15}};
    for (std::size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / 48000.0;
        double v = 0.0;
        for (const auto& p : partials) {
            // The ratio also speeds up the decay, so the high partials die first: after 1 s the
            // fundamental is at about 8 % and the second partial at 0.1 % of its starting level.
            v += p[1] * std::exp(-t * 2.5 * p[0]) * std::sin(2.0 * std::numbers::pi * frequency * p[0] * t);
        }
        double attack = std::min(1.0, t / 0.005); // no click at the strike
        // 1.55 is the sum of the partial levels (1 + 0.4 + 0.15), so the result cannot exceed
        // amplitude.
        out[2 * i] = out[2 * i + 1] = static_cast<float>(amplitude * attack * v / 1.55);
    }
    return out;
}

Samples wind(double seconds, double amplitude, std::uint32_t seed) {
    auto frames = static_cast<std::size_t>(seconds * 48000.0);
    Samples out(frames * 2);
    // Both channels draw in turn from one seeded generator: they differ from each other, yet the
    // same seed repeats the same sound with the same standard library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double left = 0.0;
    double right = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        double swell =
            0.75 + 0.25 * std::sin(2.0 * std::numbers::pi * 0.2 * static_cast<double>(i) / 48000.0);
        // Each step moves 2 % of the way to a new random value, which shrinks the noise to an RMS
        // of about 0.06. The factor 6 below lifts it to about 0.35, so amplitude is a scale here
        // and not a peak.
        left += 0.02 * (noise(random) - left);
        right += 0.02 * (noise(random) - right);
        out[2 * i] = static_cast<float>(amplitude * 6.0 * swell * left);
        out[2 * i + 1] = static_cast<float>(amplitude * 6.0 * swell * right);
    }
    return out;
}

std::vector<std::uint8_t> encodeOgg(const Samples& samples) {
    std::vector<std::uint8_t> bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    // If the encoder refuses these settings, the caller gets an empty vector.
    if (vorbis_encode_init_vbr(&info, 2, 48000, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The fixed serial number keeps this part of the page headers the same on every run.
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    // The page points into memory owned by the stream, so its bytes are copied before the next
    // call on that stream.
    auto writePage = [&] {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the three header packets out at once, because Vorbis audio has to begin on a
    // fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        writePage();
    }
    std::size_t frames = samples.size() / 2;
    std::size_t done = 0;
    bool eos = false;
    bool ended = false;
    while (!eos) {
        std::size_t n = std::min<std::size_t>(4096, frames - done);
        // Writing 0 frames tells the encoder that the input is over, and must happen once. The
        // loop goes on until the page marked as the last has been written: 192000 frames make 47
        // chunks, the last of 3584.
        if (n == 0) {
            if (!ended) {
                vorbis_analysis_wrote(&dsp, 0);
                ended = true;
            }
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                buffer[0][i] = samples[2 * (done + i)];
                buffer[1][i] = samples[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page) != 0) {
                        eos = true;
                    }
                }
            }
        }
    }
    // Cleared in reverse order of setup; the info goes last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

} // namespace audio_demo

#pragma once

#include "bed_events.hpp"
#include "hash_hex.hpp"
#include "loop_check.hpp"
#include "samples.hpp"
#include "voice.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

// One sox render that is mixed into a sound. Without `at` it runs the whole length (a bed layer,
// rendered a little longer and cross-faded into a loop); with `at` it is a short event placed at
// each of those seconds (around the loop's end and back to its start when the sound loops).
struct Layer {
    std::vector<std::string> sox; // arguments after the output file; "{len}" is the render length
    std::vector<double> at;
    double gainDb = 0.0;
    // Events at uneven gaps instead of `at`, each a variant drawn from "{rand:..}"/"{pick:..}" places,
    // with its own level and pan; `swell` (min period, max period, depth dB) moves a bed layer's level.
    Scatter scatter;
    std::vector<double> swell;
    std::uint64_t seed = 1;
};

struct Recipe {
    double length = 0.0;    // seconds; 0 for a one-shot: as long as its layers
    double crossfade = 3.0; // loops: seconds of the render past the end blended into the head
    bool loop = false;
    int channels = 2;
    bool byPeak = false; // level is a peak (bells, effects) rather than the level of what sounds
    double levelDb = -22.0;
    bool aWeighted = false;  // level is an A-weighted level (beds): what the ear hears, not the rumble
    double highpassHz = 0.0; // rumble below this is taken out (beds)
    std::vector<Layer> layers;
};

struct MediaJob {
    std::string entry; // file name inside a package: "media/<name>.ogg"
    bool voice = false;
    std::vector<std::string> sentences; // voice
    Recipe recipe;                      // sound
};

struct Medium {
    std::filesystem::path file;
    double seconds = 0.0;
    // Loops: the figures of the bed report (level, rumble, the encoded seam and the quality it took).
    bool loop = false;
    double aWeightedDb = 0.0;
    double rmsDb = 0.0;
    double lowShare = 0.0;
    double quality = 0.0;
    LoopFigures seam;
};

// Renders voices (voice.hpp) and sounds (sox layers mixed here), normalises their level
// and encodes them to Ogg Vorbis. Results are cached in the work folder under a hash of everything
// that shapes them, so an unchanged medium is never rendered twice. Safe to call from many threads.
class MediaRenderer {
public:
    MediaRenderer(std::filesystem::path workDir, VoiceSettings voice, double quality,
                  std::string toolVersions);

    std::string key(const MediaJob& job) const;
    bool render(const MediaJob& job, Medium& out, std::string& error) const;

private:
    bool renderVoice(const MediaJob& job, const std::filesystem::path& tmp, Samples& out,
                     std::string& error) const;
    bool renderSound(const Recipe& recipe, const std::filesystem::path& tmp, Samples& out,
                     std::string& error) const;
    bool renderLayer(const std::vector<std::string>& sox, double seconds, int channels, Samples& out,
                     std::string& error) const;
    bool scatterLayer(const Layer& layer, const Recipe& recipe, Samples& out, std::string& error) const;
    bool encode(const Samples& samples, const std::filesystem::path& tmp, double quality,
                std::string& error) const;

    std::filesystem::path work_;
    VoiceSettings voice_;
    double quality_;
    std::string versions_;
};

} // namespace content_builder

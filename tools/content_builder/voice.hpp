#pragma once

#include "samples.hpp"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace content_builder {

// The guide's voice: a festival voice (an HTS voice by default) or a flite voice, its pace and pitch, the
// pauses that join the sentences of a line, the sox chain that gives it a little room, and its level.
struct VoiceSettings {
    std::string engine = "festival";             // or "flite"
    std::string voice = "cmu_us_slt_arctic_hts"; // festival's `(voice_<name>)`, flite's `-voice <name>`
    double rate = 1.0;              // below 1 speaks slower (HTS -r; flite stretches durations by 1/rate)
    double halfTones = 0.0;         // pitch shift
    double postfilter = -1.0;       // HTS postfilter; negative keeps the voice's own
    int pauseMs = 1400;             // between the items of a line
    int sentencePauseMs = 800;      // between the sentences of one item
    int breathPauseMs = 2500;       // at "...": time for the breath the words ask for
    double minWordsPerMinute = 0.0; // the pace the build check holds the voice to
    double maxWordsPerMinute = 0.0;
    std::vector<std::string> effects; // sox effects after the lines are joined
    double levelDb = -21.0;

    // Everything that shapes a rendered line, for the render cache's keys.
    std::string describe() const;
};

// Reads the "voice" member of settings.json. False, with `error` naming the member, on a mistake.
bool parseVoiceSettings(const nlohmann::json& j, VoiceSettings& out, std::string& error);

// A line as it is spoken: sentences, each rendered on its own, and the silences between them.
struct SpokenPart {
    std::string text;   // empty for a silence
    double pause = 0.0; // seconds, for a silence
    bool asked = false; // a silence the script asks for (a breath, "[4 s]"), not a sentence's gap
};

// The pace of the lines: words a minute from each line's first word to its last, the gaps between
// its sentences included ("speech"), and of the sentences alone ("articulation").
struct VoicePace {
    int words = 0;
    double speechWpm = 0.0;
    double articulationWpm = 0.0;
};

// Splits the items of a line into sentences and pauses: `pauseMs` between items, `sentencePauseMs`
// between sentences, `breathPauseMs` at "...", and an item "[4 s]" is a silence of that length.
bool spokenParts(const std::vector<std::string>& items, const VoiceSettings& settings,
                 std::vector<SpokenPart>& out, std::string& error);

int countWords(const std::string& text);

// The voice engine's version line, for the render cache's keys; empty when the engine is missing.
std::string voiceEngineVersion(const VoiceSettings& settings, const std::filesystem::path& scratch);

// Renders lines with the voice engine, sentence by sentence (each sentence cached under a hash of its text
// and the voice settings), joins them with their pauses and runs the sox chain. Safe to call from
// many threads.
class VoiceRenderer {
public:
    VoiceRenderer(std::filesystem::path workDir, VoiceSettings settings, std::string versions);

    // The build check: the engine reports the configured voice and each configured variant (rate,
    // pitch, postfilter) changes a probe sentence. `summary` describes what was measured.
    bool check(std::string& summary, std::string& error) const;

    // The pace of rendered lines (their sentences are in the cache), and the second build check:
    // false when the sentences' pace is outside the configured words a minute.
    bool pace(const std::vector<std::vector<std::string>>& lines, VoicePace& out, std::string& error) const;

    // The line at 48 kHz, mono, before its level is set.
    bool render(const std::vector<std::string>& items, const std::filesystem::path& tmp, Samples& out,
                std::string& error) const;

private:
    bool sentences(const std::vector<std::string>& texts, const std::filesystem::path& tmp,
                   std::vector<Samples>& out, std::string& error) const;
    std::filesystem::path cached(const std::string& text) const;

    std::filesystem::path work_;
    VoiceSettings settings_;
    std::string versions_;
};

} // namespace content_builder

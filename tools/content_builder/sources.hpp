#pragma once

#include "media.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content_builder {

// The sources of assets/content, read once.

using Sentences = std::vector<std::string>;

// A named event of a bank beside the meditations: a voice, a sound or a loop, or a choice among
// them by a switch, with an optional stop event.
struct Cue {
    std::string half; // "core", "timer-core", "amorce" or "full"
    std::string play;
    std::optional<std::uint32_t> id; // known by this number only
    std::string stop;
    std::string bus = "effects";
    bool loop = false;
    double volumeDb = 0.0;
    double fadeIn = 0.0;
    double stopFade = 0.5;
    std::vector<std::string> alsoStop; // other cues' sounds stopped when this one plays
    std::string group;                 // with variants: the switch group that chooses
    std::string defaultState;
    std::map<std::string, Sentences> voiceByState;   // variants that speak
    std::map<std::string, std::string> soundByState; // variants that play a recipe
    Sentences voice;                                 // a single voice
    std::vector<std::string> sounds;                 // a recipe, or several for a random choice
};

struct Step {
    std::string title;
    Sentences first;
    Sentences replay;
    std::vector<Sentences> guidance;
    Sentences closing;
    std::string music; // recipe names; empty: the travel's
    std::string ambience;
    std::string cue; // a loop of the step's own sounds over the beds (rain, birds, a far bell); may be empty
};

// A line the guide says now and then through a long session (the breath, the body, the place), or
// one that announces the silence after it, which is then a little longer.
struct CheckIn {
    Sentences say;
    bool silence = false;
};

struct Soundscape {
    std::string title;
    std::string music;
    std::string ambience;
};

struct Travel {
    int number = 0; // 1 to 7
    std::string id;
    std::string name;
    std::string music;
    std::string ambience;
    std::string bell;
    std::vector<Step> steps;       // 7, or 8 with a bonus step
    std::vector<CheckIn> checkIns; // the pool the steps draw on
    std::vector<Soundscape> soundscapes;
    std::vector<Cue> cues;
};

struct Timer {
    int travel = 0; // 1 to 6
    int number = 0; // 1 to 6
    std::string id; // empty for the one that ships with the application
    std::string name;
    std::string music;
    std::string ambience;
    std::string bell;
};

struct Sources {
    std::string remotePrefix;
    VoiceSettings voice;
    double quality = 2.0;
    std::map<std::string, Recipe> recipes;
    std::vector<Travel> travels;
    std::vector<Timer> timers;
    std::vector<Cue> coreCues;
};

// Reads assets/content. False, with `error` naming the file and the member, on any mistake.
bool readSources(const std::filesystem::path& contentDir, Sources& out, std::string& error);

} // namespace content_builder

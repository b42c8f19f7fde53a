#pragma once

#include "audio/types.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace audio::detail {

enum class Bus : int { Master = 0, Music, Ambience, Voice, Effects };
inline constexpr int kBusCount = 5;
inline constexpr std::array<const char*, kBusCount> kBusNames = {"master", "music", "ambience", "voice",
                                                                 "effects"};
std::optional<Bus> busFromName(std::string_view name);

enum class StructureKind { Sound, Switch, Random, Timeline };

struct Clip {
    double time = 0.0;
    std::string target;
    std::optional<double> duration; // empty: the target's own length
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    double volumeDb = 0.0;
};

struct TimelineMarker {
    double time = 0.0;
    std::string label;
};

struct Structure {
    std::string name;
    StructureKind kind = StructureKind::Sound;
    // sound
    std::string media;
    bool loop = false;
    Bus bus = Bus::Effects;
    // sound and every container: a gain in dB on what it plays
    double volumeDb = 0.0;
    // switch container
    std::string group;
    std::string defaultState;
    std::map<std::string, std::string> childByState;
    // random container
    std::vector<std::string> children;
    // timeline
    double length = 0.0;
    std::vector<Clip> clips;
    std::vector<TimelineMarker> markers;
};

enum class ActionKind { Play, Stop, Pause, Resume };

struct Action {
    ActionKind kind = ActionKind::Play;
    std::string target;
    double fade = 0.0;   // seconds
    bool global = false; // stop/pause/resume every object's instances, not just the poster's
};

struct Event {
    std::string name; // may be empty: known only by its id
    EventId id = 0;
    std::vector<Action> actions;
};

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
};

struct Parameter {
    std::string name;
    double min = -1e30;
    double max = 1e30;
    double defaultValue = 0.0;
};

struct BusVolume {
    Bus bus = Bus::Master;
    double volumeDb = 0.0;
    std::string parameter;         // empty: a fixed volume
    std::vector<CurvePoint> curve; // parameter value -> dB, sorted by x
};

struct SwitchGroup {
    std::string name;
    std::vector<std::string> states;
};

struct Bank {
    std::map<std::string, Structure> structures;
    std::vector<Event> events;
    std::vector<Parameter> parameters;
    std::vector<SwitchGroup> switchGroups;
    std::vector<BusVolume> buses;
};

// Piecewise-linear, held flat outside its points.
double evaluateCurve(const std::vector<CurvePoint>& curve, double x);

} // namespace audio::detail

#pragma once

#include <cstddef>
#include <vector>

namespace content_builder {

// When the guide speaks between a step's opening and its closing. The step's own lines come first
// in importance; check-ins from the travel's pool fill long sessions so that no silence runs much
// past a few minutes, and a check-in that announces silence is followed by a longer one.
struct ScheduleRules {
    double longestGap = 150.0;   // seconds of silence after an ordinary line, at most
    double silenceStretch = 1.4; // the silence after an announcement is this much longer
    double shortestGap = 8.0;    // lines closer than this do not fit: drop the step's last lines
    double announceFrom = 90.0;  // silence is announced only when it lasts at least this long
};

struct PoolLine {
    double seconds = 0.0;
    bool silence = false; // announces the silence after it
};

struct PlacedLine {
    bool checkIn = false;
    std::size_t index = 0; // into the step's lines, or into the pool (already wrapped)
    double at = 0.0;
};

// Lines placed in [from, to] (the last one ends by `to`), in the order they are heard. `pool` is
// drawn in order from `poolStart`, wrapping round.
std::vector<PlacedLine> scheduleGuidance(double from, double to, const std::vector<double>& stepLines,
                                         const std::vector<PoolLine>& pool, std::size_t poolStart,
                                         const ScheduleRules& rules = {});

} // namespace content_builder

/*
 * Fits spoken lines into a time window. scheduleGuidance first drops step lines that do not fit,
 * then tries one more check-in per round until the silences are short enough; drawCheckIns picks
 * them, interleave orders them, and baseGap finds the silence that makes lines and gaps fill the
 * window. Item carries each line's length and kind between these steps, and start times are set
 * only at the end.
 */
#include "guidance_schedule.hpp"

#include <algorithm>
#include <numeric>

namespace content_builder {

namespace {

struct Item {
    PlacedLine line;
    double seconds = 0.0;
    bool silence = false;
};

// The check-ins for a session with `count` of them; announcements of silence only when allowed and
// never last, where no silence follows.
std::vector<Item> drawCheckIns(const std::vector<PoolLine>& pool, std::size_t start, std::size_t count,
                               bool announce) {
    std::vector<Item> out;
    // The bound on k ends the search when the pool has too little to give: if it holds only
    // announcements and they are not allowed, the result is empty.
    for (std::size_t k = 0; out.size() < count && k < pool.size() * (count + 1); ++k) {
        const std::size_t i = (start + k) % pool.size();
        if (!pool[i].silence || announce) {
            out.push_back({{true, i, 0.0}, pool[i].seconds, pool[i].silence});
        }
    }
    if (!out.empty() && out.back().silence) {
        for (std::size_t k = 0; k < pool.size(); ++k) {
            const std::size_t i = (out.back().line.index + 1 + k) % pool.size();
            if (!pool[i].silence) {
                out.back() = {{true, i, 0.0}, pool[i].seconds, false};
                break;
            }
        }
    }
    return out;
}

// The step's lines spread through the session, the check-ins in the slots between them.
std::vector<Item> interleave(const std::vector<Item>& step, const std::vector<Item>& checkIns) {
    const std::size_t n = step.size() + checkIns.size();
    std::vector<Item> out;
    std::size_t s = 0;
    std::size_t c = 0;
    for (std::size_t slot = 0; slot < n; ++slot) {
        // With 2 step lines and 3 check-ins, n is 5 and the second step line is due at slot 1 * 5
        // / 2 = 2: step, check-in, step, check-in, check-in. Testing s first keeps an empty step
        // from dividing by zero.
        const bool stepHere = s < step.size() && (c == checkIns.size() || slot >= s * n / step.size());
        out.push_back(stepHere ? step[s++] : checkIns[c++]);
    }
    return out;
}

// The silence after each line but the last: a common base, stretched after an announcement.
double baseGap(const std::vector<Item>& items, double window, const ScheduleRules& rules) {
    if (items.size() < 2) {
        return 0.0;
    }
    double spoken = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        spoken += items[i].seconds;
        if (i + 1 < items.size()) {
            weights += items[i].silence ? rules.silenceStretch : 1.0;
        }
    }
    // Three lines of 10 s in 300 s, the first an announcement with stretch 1.4: 270 / 2.4 = 112.5,
    // so the silences last 157.5 s and 112.5 s. Negative when the speech outlasts the window.
    return (window - spoken) / weights;
}

double spokenSeconds(const std::vector<Item>& items) {
    return std::accumulate(items.begin(), items.end(), 0.0,
                           [](double sum, const Item& i) { return sum + i.seconds; });
}

} // namespace

std::vector<PlacedLine> scheduleGuidance(double from, double to, const std::vector<double>& stepLines,
                                         const std::vector<PoolLine>& pool, std::size_t poolStart,
                                         const ScheduleRules& rules) {
    const double window = to - from;
    std::vector<Item> step;
    for (std::size_t i = 0; i < stepLines.size(); ++i) {
        step.push_back({{false, i, 0.0}, stepLines[i], false});
    }
    // A short session keeps the step's first lines only.
    while (!step.empty() && (spokenSeconds(step) > window ||
                             (step.size() > 1 && baseGap(step, window, rules) < rules.shortestGap))) {
        step.pop_back();
    }
    std::vector<Item> items = step;
    // Check-ins are drawn afresh each round, since a new count changes both their slots and
    // whether silence is announced. The cap ends the loop when more rounds no longer shorten the
    // gap.
    for (std::size_t count = 1; !pool.empty() && count <= 4 * pool.size() + 8; ++count) {
        // A lone line is centred, with half the free time on each side, hence twice longestGap.
        const bool tooLong = items.size() < 2 ? spokenSeconds(items) + rules.longestGap * 2 < window
                                              : baseGap(items, window, rules) > rules.longestGap;
        if (!tooLong) {
            break;
        }
        std::vector<Item> plain = interleave(step, drawCheckIns(pool, poolStart, count, false));
        const bool announce = baseGap(plain, window, rules) >= rules.announceFrom;
        std::vector<Item> next =
            announce ? interleave(step, drawCheckIns(pool, poolStart, count, true)) : std::move(plain);
        // The previous round's list stands when one more check-in would crowd the lines.
        if (baseGap(next, window, rules) < rules.shortestGap) {
            break;
        }
        items = std::move(next);
    }
    std::vector<PlacedLine> out;
    if (items.size() == 1) {
        items[0].line.at = from + (window - items[0].seconds) / 2.0;
        return {items[0].line};
    }
    const double gap = baseGap(items, window, rules);
    double at = from;
    for (const Item& item : items) {
        PlacedLine line = item.line;
        line.at = at;
        out.push_back(line);
        // The gaps add up to the time left over, so the last line ends at `to`.
        at += item.seconds + gap * (item.silence ? rules.silenceStretch : 1.0);
    }
    return out;
}

} // namespace content_builder

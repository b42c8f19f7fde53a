/*
 * Places short sound events over a looping bed and shapes the result, with every random choice
 * drawn from a seeded generator so that equal input gives equal output. scatterEvents decides
 * when, which variant, how loud and where; variantArgs turns one argument template into the
 * arguments of one variant; applySwell and mixEvent then work directly on the samples. The loop is
 * treated as a circle: times, gain curves and event tails that pass the end carry on at the start.
 * The order of the draws is part of the result, so moving one changes the values that follow it.
 */
#include "bed_events.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace content_builder {

std::uint64_t SeededRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull); // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SeededRandom::uniform(double lo, double hi) {
    // The top 53 bits fill a double's precision exactly, and dividing by 2^53 gives a fraction
    // from 0 up to but not including 1.
    return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

std::size_t SeededRandom::below(std::size_t n) {
    return n == 0 ? 0 : static_cast<std::size_t>(next() % n);
}

std::vector<PlacedEvent> scatterEvents(const Scatter& s, double length, std::uint64_t seed) {
    std::vector<PlacedEvent> out;
    if (s.maxGap <= 0.0 || length <= 0.0) {
        return out;
    }
    SeededRandom rnd(seed);
    const double lo = std::max(0.01, s.minGap);
    const double hi = std::max(lo, s.maxGap);
    // The loop below stops at least `lo` before this first event comes round again. With length
    // 10, lo 2 and first 1, times stay below 9, so the gap across the end to 11 is more than 2. A
    // loop no longer than `lo` gets no events.
    const double first = rnd.uniform(0.0, hi);
    // No draw can equal this start value when there are several variants, so the first event is
    // never shifted.
    std::size_t last = s.variants;
    for (double t = first; t < length + first - lo; t += rnd.uniform(lo, hi)) {
        PlacedEvent e;
        // Times can run past the end by nearly `first`, so the last events may fold back to the
        // start and the list is not sorted by `at`.
        e.at = std::fmod(t, length);
        e.variant = rnd.below(s.variants);
        if (s.variants > 1 && e.variant == last) {
            // The shift is 1 to variants - 1, which can never lead back to the same variant: with
            // 3 variants, a repeated 2 becomes 0 or 1.
            e.variant = (e.variant + 1 + rnd.below(s.variants - 1)) % s.variants;
        }
        last = e.variant;
        e.gainDb = -rnd.uniform(0.0, s.spreadDb);
        e.pan = rnd.uniform(-s.panWidth, s.panWidth);
        out.push_back(e);
    }
    return out;
}

namespace {

// Takes the text between the braces. Both prefixes are five characters long, hence the 5 below; a
// "rand:" with a single number returns that number with three decimals.
std::string drawPlace(const std::string& body, SeededRandom& rnd) {
    if (body.rfind("rand:", 0) == 0) {
        const std::size_t colon = body.find(':', 5);
        const double lo = std::stod(body.substr(5, colon - 5));
        const double hi = colon == std::string::npos ? lo : std::stod(body.substr(colon + 1));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", rnd.uniform(lo, hi));
        return buf;
    }
    std::vector<std::string> choices;
    for (std::size_t from = 5;;) {
        const std::size_t bar = body.find('|', from);
        choices.push_back(body.substr(from, bar - from));
        if (bar == std::string::npos) {
            break;
        }
        from = bar + 1;
    }
    return choices[rnd.below(choices.size())];
}

} // namespace

std::vector<std::string> variantArgs(const std::vector<std::string>& args, std::size_t variant,
                                     std::uint64_t seed) {
    // Each variant starts from its own state, and all its arguments share one generator, so adding
    // a place to an early argument changes the values in later ones.
    SeededRandom rnd(seed * 1000003ull + variant * 7919ull + 17ull);
    std::vector<std::string> out;
    for (std::string a : args) {
        for (;;) {
            // npos is the largest value, so min picks the earlier of the two kinds, or npos when
            // neither is left. A place without a closing brace stays in the text as it is.
            const std::size_t at = std::min(a.find("{rand:"), a.find("{pick:"));
            const std::size_t close = at == std::string::npos ? at : a.find('}', at);
            if (close == std::string::npos) {
                break;
            }
            a.replace(at, close - at + 1, drawPlace(a.substr(at + 1, close - at - 1), rnd));
        }
        out.push_back(std::move(a));
    }
    return out;
}

void applySwell(Samples& samples, double minPeriod, double maxPeriod, double depthDb, std::uint64_t seed) {
    const std::size_t frames = samples.frames();
    if (frames == 0 || maxPeriod <= 0.0 || depthDb <= 0.0) {
        return;
    }
    SeededRandom rnd(seed);
    std::vector<std::pair<std::size_t, double>> points; // frame, gain
    const double length = samples.seconds();
    for (double t = rnd.uniform(0.0, maxPeriod); t < length; t += rnd.uniform(minPeriod, maxPeriod)) {
        points.emplace_back(static_cast<std::size_t>(t * kRate),
                            std::pow(10.0, -rnd.uniform(0.0, depthDb) / 20.0));
        // Two points on one frame would make the span below the whole loop instead of zero, so the
        // later one is dropped.
        if (points.size() > 1 && points.back().first == points[points.size() - 2].first) {
            points.pop_back();
        }
    }
    if (points.size() < 2) {
        return;
    }
    const std::size_t ch = static_cast<std::size_t>(samples.channels);
    for (std::size_t p = 0; p < points.size(); ++p) {
        const auto [from, g0] = points[p];
        const auto [toRaw, g1] = points[(p + 1) % points.size()];
        // With 100 frames, a curve from 90 to 10 spans (10 + 100 - 90 - 1) % 100 + 1 = 20 frames.
        // The spans together go round the loop once, so no frame is scaled twice.
        const std::size_t span = (toRaw + frames - from - 1) % frames + 1; // wraps past the end
        for (std::size_t i = 0; i < span; ++i) {
            const double x =
                0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(span));
            const float g = static_cast<float>(g0 + (g1 - g0) * x);
            const std::size_t at = (from + i) % frames;
            for (std::size_t c = 0; c < ch; ++c) {
                samples.data[at * ch + c] *= g;
            }
        }
    }
}

void mixEvent(Samples& into, const Samples& event, std::size_t frame, double gainDb, double pan, bool wrap) {
    const std::size_t ch = static_cast<std::size_t>(into.channels);
    const std::size_t ech = static_cast<std::size_t>(event.channels);
    // Without wrapping the target grows to hold the whole event, so the modulo below then has no
    // effect.
    if (!wrap && frame + event.frames() > into.frames()) {
        into.data.resize((frame + event.frames()) * ch, 0.0f);
    }
    const std::size_t total = into.frames();
    // An empty target would make the modulo divide by zero, and an event without channels would
    // make ech - 1 underflow.
    if (total == 0 || ech == 0) {
        return;
    }
    const double g = std::pow(10.0, gainDb / 20.0);
    // Pan -1 to 1 becomes an angle of 0 to 90 degrees. Fully left gives 1.414 times the gain on
    // the left and 0 on the right.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    // Equal power; a centred event keeps its level, so pan 0 matches a plain mix.
    const float left = static_cast<float>(g * std::cos(angle) * std::numbers::sqrt2);
    const float right = static_cast<float>(g * std::sin(angle) * std::numbers::sqrt2);
    for (std::size_t i = 0; i < event.frames(); ++i) {
        const std::size_t at = (frame + i) % total;
        for (std::size_t c = 0; c < ch; ++c) {
            // A mono event feeds its one channel to each target channel. Pan applies only to a
            // stereo target; others get the plain gain.
            const float v = event.data[i * ech + std::min(c, ech - 1)];
            into.data[at * ch + c] += ch == 2 ? (c == 0 ? left : right) * v : static_cast<float>(g) * v;
        }
    }
}

} // namespace content_builder

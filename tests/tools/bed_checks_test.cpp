// The builder's checks of beds: the A-weighting, the rumble filter, the seam of an encoded loop and
// the seeded scattering of events.
#include "bed_events.hpp"
#include "loop_check.hpp"
#include "loudness.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace tools_test {

namespace cb = content_builder;

namespace {

cb::Samples sine(double hz, double seconds, float amplitude = 0.5f) {
    cb::Samples s;
    s.channels = 1;
    const auto frames = static_cast<std::size_t>(seconds * cb::kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        s.data.push_back(amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                                 static_cast<double>(i) / cb::kRate)));
    }
    return s;
}

} // namespace

TEST(BedChecks, AWeightingFollowsTheStandardCurve) {
    // IEC 61672: 0 dB at 1 kHz, about -19.1 dB at 100 Hz, -30.2 dB at 50 Hz, +1.2 dB at 2.5 kHz.
    const double at1k = cb::aWeightedDb(sine(1000, 2), true);
    EXPECT_NEAR(at1k, cb::activeRmsDb(sine(1000, 2)), 0.1);
    for (auto [hz, db] : {std::pair{100.0, -19.1}, {50.0, -30.2}, {2500.0, 1.3}}) {
        EXPECT_NEAR(cb::aWeightedDb(sine(hz, 2), true) - at1k, db, 0.4) << hz << " Hz";
    }
}

TEST(BedChecks, TheRumbleFilterTakesOutTheLowsAndKeepsALoopSeamless) {
    cb::Samples bed = sine(40, 3);
    const cb::Samples tone = sine(800, 3);
    for (std::size_t i = 0; i < bed.data.size(); ++i) {
        bed.data[i] += tone.data[i];
    }
    EXPECT_GT(cb::energyShareBelow(bed, 100), 0.4);
    cb::highpass(bed, 90, true);
    EXPECT_LT(cb::energyShareBelow(bed, 100), 0.05);
    // A whole number of periods of both tones: the filtered ring runs on across its seam.
    EXPECT_FALSE(cb::loopFigures(bed).clicks());
}

TEST(BedChecks, ASeamThatJumpsFurtherThanAnyStepClicks) {
    cb::Samples clean = sine(100, 1); // 100 whole periods
    EXPECT_FALSE(cb::loopFigures(clean).clicks());
    cb::Samples cut = sine(100, 1.0025); // stops a quarter of a period in
    const cb::LoopFigures f = cb::loopFigures(cut);
    EXPECT_TRUE(f.clicks());
    EXPECT_NEAR(f.jump, 0.5, 0.01);
    EXPECT_EQ(f.frames, cut.frames());
}

TEST(BedChecks, ScatteredEventsAreUnevenRepeatableAndSpanTheSeam) {
    cb::Scatter s;
    s.minGap = 4;
    s.maxGap = 11;
    s.variants = 5;
    s.spreadDb = 6;
    s.panWidth = 0.8;
    const auto events = cb::scatterEvents(s, 120, 42);
    ASSERT_GE(events.size(), 120 / 11);
    EXPECT_EQ(events.size(), cb::scatterEvents(s, 120, 42).size());
    EXPECT_NE(events[0].at, cb::scatterEvents(s, 120, 43)[0].at);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < events.size(); ++i) {
        const double gap = std::fmod(events[i].at - events[i - 1].at + 120, 120);
        EXPECT_GE(gap, 4 - 1e-9);
        EXPECT_LT(gap, 11);
        gaps.push_back(gap);
        EXPECT_NE(events[i].variant, events[i - 1].variant) << "no variant twice in a row";
        EXPECT_LE(events[i].gainDb, 0);
        EXPECT_GE(events[i].gainDb, -6);
        EXPECT_LE(std::fabs(events[i].pan), 0.8);
    }
    EXPECT_GT(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 3.0);
    // The gap across the loop's end is no shorter than the shortest gap.
    EXPECT_GE(events.front().at + 120 - events.back().at, 4 - 1e-9);
}

TEST(BedChecks, VariantsDrawTheirOwnValuesFromTheirPlaces) {
    const std::vector<std::string> args = {
        "synth", "0.2", "sine", "{rand:2000:3000}-{rand:3500:4000}", "repeat", "{pick:1|2|3}"};
    const auto a = cb::variantArgs(args, 0, 7);
    const auto b = cb::variantArgs(args, 1, 7);
    EXPECT_EQ(a, cb::variantArgs(args, 0, 7));
    EXPECT_NE(a, b);
    const double lo = std::stod(a[3].substr(0, a[3].find('-')));
    EXPECT_GE(lo, 2000);
    EXPECT_LT(lo, 3000);
    EXPECT_TRUE(a[5] == "1" || a[5] == "2" || a[5] == "3");
}

TEST(BedChecks, ASwellMovesTheLevelAndMeetsItselfAtTheSeam) {
    cb::Samples flat;
    flat.channels = 1;
    flat.data.assign(static_cast<std::size_t>(60 * cb::kRate), 0.5f);
    cb::applySwell(flat, 3, 8, 12, 9);
    const auto [lo, hi] = std::minmax_element(flat.data.begin(), flat.data.end());
    EXPECT_GT(20 * std::log10(*hi / *lo), 6.0);
    EXPECT_LT(std::fabs(flat.data.front() - flat.data.back()), 1e-3);
}

} // namespace tools_test

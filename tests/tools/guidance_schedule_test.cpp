// When the guide speaks through a session: the step's lines first, check-ins so that no silence
// runs long, announced silences a little longer, and nothing in a short session that does not fit.
#include "guidance_schedule.hpp"

#include <gtest/gtest.h>

using content_builder::PlacedLine;
using content_builder::PoolLine;
using content_builder::scheduleGuidance;

namespace {

// The longest silence between two placed lines, and whether a line runs past `to`.
double longestGap(const std::vector<PlacedLine>& placed, const std::vector<double>& step,
                  const std::vector<PoolLine>& pool, double to) {
    double longest = 0.0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const double seconds = placed[i].checkIn ? pool[placed[i].index].seconds : step[placed[i].index];
        const double end = placed[i].at + seconds;
        EXPECT_LE(end, to + 1e-6);
        if (i + 1 < placed.size()) {
            EXPECT_GE(placed[i + 1].at, end);
            longest = std::max(longest, placed[i + 1].at - end);
        }
    }
    return longest;
}

} // namespace

TEST(GuidanceSchedule, EveryLengthKeepsTheListenerCompany) {
    const std::vector<double> step = {9.0, 7.0, 8.0};
    const std::vector<PoolLine> pool = {{6, false}, {7, false}, {9, true},
                                        {5, false}, {8, false}, {10, true}};
    for (double minutes : {6.0, 10.0, 15.0, 20.0, 30.0, 40.0, 50.0, 60.0}) {
        const double from = 70.0;
        const double to = minutes * 60.0 - 60.0;
        const std::vector<PlacedLine> placed = scheduleGuidance(from, to, step, pool, 2);
        ASSERT_FALSE(placed.empty()) << minutes;
        EXPECT_GE(placed.front().at, from);
        EXPECT_LE(longestGap(placed, step, pool, to), 150.0 * 1.4 + 1e-6) << minutes << " minutes";
        std::size_t own = 0;
        for (const PlacedLine& p : placed) {
            own += p.checkIn ? 0 : 1;
            if (p.checkIn && pool[p.index].silence) {
                EXPECT_NE(&p, &placed.back()) << "an announced silence runs into the closing";
            }
        }
        EXPECT_EQ(own, step.size()) << "the step's own lines all fit from six minutes on";
    }
}

TEST(GuidanceSchedule, ShortWindowsKeepTheFirstLinesAndNoCheckIns) {
    const std::vector<double> step = {20.0, 20.0, 20.0};
    const std::vector<PoolLine> pool = {{6, false}};
    // 40 s hold only the first line; 70 s the first two with at least the shortest gap between.
    EXPECT_EQ(scheduleGuidance(0.0, 40.0, step, pool, 0).size(), 1u);
    const std::vector<PlacedLine> two = scheduleGuidance(0.0, 70.0, step, pool, 0);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FALSE(two[0].checkIn);
    EXPECT_FALSE(two[1].checkIn);
    EXPECT_TRUE(scheduleGuidance(0.0, 10.0, step, pool, 0).empty());
}

TEST(GuidanceSchedule, SilenceIsAnnouncedOnlyBeforeALongOneAndIsLonger) {
    const std::vector<double> step = {8.0};
    const std::vector<PoolLine> pool = {{6, true}, {6, false}, {6, false}};
    const std::vector<PlacedLine> placed = scheduleGuidance(0.0, 3000.0, step, pool, 0);
    double ordinary = 0.0;
    double announced = 0.0;
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        const double seconds = placed[i].checkIn ? pool[placed[i].index].seconds : step[placed[i].index];
        const double gap = placed[i + 1].at - placed[i].at - seconds;
        (placed[i].checkIn && pool[placed[i].index].silence ? announced : ordinary) = gap;
    }
    EXPECT_GT(announced, ordinary * 1.3);
    EXPECT_GE(announced, 90.0);
    // A session whose gaps stay short never announces silence.
    for (const PlacedLine& p : scheduleGuidance(0.0, 200.0, {8.0, 8.0, 8.0}, pool, 0)) {
        EXPECT_FALSE(p.checkIn && pool[p.index].silence);
    }
}

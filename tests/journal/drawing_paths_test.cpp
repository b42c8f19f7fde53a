/*
 * Pins the layout of stored drawing paths and checks that a path read back is refused unless it
 * equals the one built from the same travel, step and image numbers. A refusal returns an empty
 * result and leaves a log message.
 */
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "journal/drawing_paths.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DrawingPaths, FollowTheFixedLayout) {
    EXPECT_EQ(journal::drawingRelativePath(1, 2, 2).string(),
              "ActivityScreenshots/travel_1/travelStep_2/activityImage_2.png");
    EXPECT_EQ(journal::travelStepFolder(6, 0).string(), "ActivityScreenshots/travel_6/travelStep_0");
}

TEST(DrawingPaths, OnlyTheLayoutsOwnPathIsTrusted) {
    const auto good =
        journal::trustedDrawingFile("ActivityScreenshots/travel_1/travelStep_2/activityImage_3.png", 1, 2, 3);
    ASSERT_TRUE(good);
    // An accepted relative path comes back joined to the persistent data folder.
    EXPECT_EQ(*good, engine::Platform::persistentDataPath() /
                         "ActivityScreenshots/travel_1/travelStep_2/activityImage_3.png");
    const char* hostile[] = {
        "/etc/passwd",
        "ActivityScreenshots/travel_1/travelStep_2/../../../../etc/passwd",
        "../SavedData.json",
        "ActivityScreenshots/travel_0/travelStep_2/activityImage_3.png", // another travel's file
        "ActivityScreenshots/travel_1/travelStep_2/activityImage_4.png", // another slot
        "ActivityScreenshots\\travel_1\\travelStep_2\\activityImage_3.png",
        "ActivityScreenshots/travel_1/travelStep_2/activityImage_3.png/",
        "./ActivityScreenshots/travel_1/travelStep_2/activityImage_3.png",
        "",
    };
    for (const char* stored : hostile) {
        // Cleared for each path, so that the message found must come from this call.
        engine::Log::clear();
        EXPECT_FALSE(journal::trustedDrawingFile(stored, 1, 2, 3)) << stored;
        EXPECT_TRUE(engine::Log::containsSubstring("Drawing path ignored")) << stored;
    }
    // This path agrees with its numbers, so it is the travel number 9 itself that is refused.
    EXPECT_FALSE(journal::trustedDrawingFile("ActivityScreenshots/travel_9/travelStep_2/activityImage_3.png",
                                             9, 2, 3));
}

} // namespace

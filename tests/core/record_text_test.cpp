// The streamed text of a save must be exactly the pretty dump of the record's JSON tree.
#include "core/save_context.hpp"
#include "engine/record_json.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace core;

namespace {

// recordToText writes the text directly, and recordToJson builds a tree that the JSON library
// dumps. The two must agree byte for byte, so a change in how either one formats numbers, escapes
// or empty lists shows up here.
TEST(RecordText, StreamedSaveTextIsThePrettyDumpOfTheTree) {
    // JSON has no NaN or infinity, and the library dumps both as null.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.75f,
                                       0.1f,
                                       612.25f,
                                       300.0f,
                                       123456790.0f,
                                       1e9f,
                                       1e-5f,
                                       0.0001f,
                                       3.4e38f,
                                       -1.5e-7f,
                                       1e15f,
                                       1e16f,
                                       16777216.0f,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min()};
    // The string with a zero byte needs its length, 8, or it would end after "nul".
    const std::vector<std::string> strings = {"",
                                              "calm@example.org",
                                              "quote \" and \\ back",
                                              "tab\tline\n",
                                              std::string("nul\0byte", 8),
                                              "caf\xc3\xa9 \xe2\x9c\x93",
                                              "broken \xff\xfe utf-8",
                                              "ActivityScreenshots/travel_0/a.png"};
    SaveContext c;
    c.m_GrandNordPreviousSaisonCount = std::numeric_limits<std::int32_t>::min();
    c.m_lungOfEarthReadyCount = std::numeric_limits<std::int32_t>::max();
    c.m_timerSaveDataArray.clear();
    // Empty lists are a case of their own in a pretty dump: they are printed as [] with no line
    // break inside.
    c.m_travelSaveDataArray[1].m_travelStepSaveDataArray.clear();
    // A state outside the named ones must still be written as its number.
    c.m_travelSaveDataArray[2].m_travelStepSaveDataArray[3].m_stepState = static_cast<TravelStepState>(-3);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Travel 1 has lost its steps, so i = 1, 8 and 15 go to step 1 of travel 0 instead of
        // indexing an empty list.
        auto& step = c.m_travelSaveDataArray[i % 7].m_travelStepSaveDataArray.empty()
                         ? c.m_travelSaveDataArray[0].m_travelStepSaveDataArray[i % 7]
                         : c.m_travelSaveDataArray[i % 7].m_travelStepSaveDataArray[i % 7];
        step.m_lastPlayDuration = floats[i];
        step.m_activityScreenshotArray.push_back(strings[i % strings.size()]);
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        c.m_userEmail = strings[i];
        c.m_musicVolume = floats[i];
        // The replace handler puts U+FFFD in place of broken UTF-8, where the default handler
        // would throw. The newline is added because dump() does not end with one.
        EXPECT_EQ(engine::recordToText(c),
                  engine::recordToJson(c).dump(4, ' ', false, nlohmann::json::error_handler_t::replace) +
                      "\n")
            << "case " << i;
    }
}

} // namespace

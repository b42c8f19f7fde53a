/*
 * Creates, resets and repairs the lists of the saved progress. On a load, SaveFileListBounds
 * limits long lists during parsing, and PadAndRepairAfterLoad then extends short ones and returns
 * texts for the log. Code that indexes by travel, step or timer relies on the repaired lengths.
 */
#include "core/save_context.hpp"

namespace core {

// The first step starts open, since otherwise a new travel would have nothing to play.
std::vector<TravelStepSaveData> NewTravelSteps() {
    std::vector<TravelStepSaveData> steps(TravelStepCount);
    steps.front().m_stepState = TravelStepState::E_AVAILABLE;
    return steps;
}

// Volumes are not touched, so a reset of the travels keeps the sound settings.
void SaveContext::ResetTravelData() {
    m_secondTravelBonusMedNotReadyCount = 0;
    m_SevenTravelBonusOursMeditationPlayed = false;
    m_secondTravelBonusMedS20MinPlayed = false;
    m_isCamelCampAdvicePlayed = false;
    m_isNotebookAdvicePlayed = false;
    m_isDrawingAdvicePlayed = false;
    m_isLegendKingArthurAdvisePlayed = false;
    m_isCosmosAdvisePlayed = false;
    m_isAmazonAdvisePlayed = false;
    m_isLungsEarthUnlockPlayed = false;
    m_isGrandNordAdvisePlayed = false;
    m_sevenTravelBonusMedNotReadyCount = 0;
    m_lungOfEarthNotReadyCount = 0;
    m_lungOfEarthReadyCount = 0;
    m_GrandNordSaisonCount = 0;
    m_GrandNordPreviousSaisonCount = -1;

    // Cleared first because resize alone would keep the existing travels with their progress.
    m_travelSaveDataArray.clear();
    m_travelSaveDataArray.resize(TravelCount);

    // The first timer record is the one in use and keeps its counts; the list grows by one, up to
    // the bound a load would cut it to.
    if (m_timerSaveDataArray.size() < MaxTimerRecords) {
        m_timerSaveDataArray.emplace_back();
    }
}

std::vector<std::string> SaveContext::PadAndRepairAfterLoad() {
    std::vector<std::string> repairs;
    if (m_travelSaveDataArray.empty()) {
        repairs.push_back("the travel list was empty: " + std::to_string(TravelCount) + " new travels made");
    }
    // Travels already there keep their progress and new ones are added behind them. A list longer
    // than TravelCount is not shortened.
    if (m_travelSaveDataArray.size() < static_cast<std::size_t>(TravelCount)) {
        m_travelSaveDataArray.resize(TravelCount);
    }
    for (std::size_t t = 0; t < m_travelSaveDataArray.size(); ++t) {
        auto& travel = m_travelSaveDataArray[t];
        travel.m_travelGuid.clear();
        auto& steps = travel.m_travelStepSaveDataArray;
        if (steps.size() >= static_cast<std::size_t>(TravelStepCount)) {
            continue;
        }
        // Taken before the resize, because both the choice below and the text need the old length.
        // With 3 steps before, the added ones stay locked; with 0, the first is opened.
        const std::size_t had = steps.size();
        // Added steps are locked, except that a travel without steps opens its first again.
        steps.resize(TravelStepCount);
        if (had == 0) {
            steps.front().m_stepState = TravelStepState::E_AVAILABLE;
        }
        repairs.push_back("travel " + std::to_string(t) + " had " + std::to_string(had) +
                          " steps: " + std::to_string(TravelStepCount - had) + " new steps added" +
                          (had == 0 ? ", the first one open" : ", locked"));
    }
    if (m_timerSaveDataArray.empty()) {
        m_timerSaveDataArray.emplace_back();
        repairs.push_back("the timer list was empty: a new timer record made");
    }
    // Only the first timer record is filled up, as it is the one in use. front() is valid here
    // because an empty list has just been given a record.
    auto& timerSteps = m_timerSaveDataArray.front().m_timerStepSaveDataArray;
    if (timerSteps.size() < static_cast<std::size_t>(TimerStepSaveDataCount)) {
        // The text is built before the resize, which would make the reported difference 0.
        repairs.push_back("the timer record had " + std::to_string(timerSteps.size()) +
                          " soundscape counts: " +
                          std::to_string(TimerStepSaveDataCount - timerSteps.size()) + " new ones added");
        timerSteps.resize(TimerStepSaveDataCount);
    }
    return repairs;
}

const JsonListBounds& SaveFileListBounds() {
    // Each path has to match the pattern BoundedParse builds, with "[]" for any element. A list
    // whose name differs from its entry here is read without a limit, so renaming a JSON member
    // means changing this table too.
    static const JsonListBounds bounds = {
        {"m_travelSaveDataArray", MaxTravelRecords},
        {"m_travelSaveDataArray[].m_travelStepSaveDataArray", MaxStepRecordsPerTravel},
        {"m_travelSaveDataArray[].m_travelStepSaveDataArray[].m_activityScreenshotArray",
         MaxDrawingPathsPerStep},
        {"m_timerSaveDataArray", MaxTimerRecords},
        {"m_timerSaveDataArray[].m_timerStepSaveDataArray", MaxTimerCountsPerRecord},
    };
    return bounds;
}

} // namespace core

#pragma once
// The progress record tree, written whole to "SavedData.json". Fields are serialised by name in
// the order declared here; a file that lacks a field leaves it at the value given here.

#include "core/json_list_bounds.hpp"
#include "core/mediatation_length.hpp"
#include "core/travel_step_state.hpp"
#include "core/travels.hpp"
#include "engine/record_json.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace core {

struct TravelStepSaveData {
    TravelStepState m_stepState = TravelStepState::E_LOCKED;
    std::int32_t m_playCount = 0;
    std::int32_t m_playSoundscapeMeditationCount = 0;
    // Drawings ever stored for the step; the next one takes slot m_activityImageIndex mod 12.
    std::int32_t m_activityImageIndex = 0;
    bool m_wasShown = false;
    bool m_soundscapeWasShown = false;
    float m_lastPlayDuration = 0;                       // seconds
    std::vector<std::string> m_activityScreenshotArray; // relative to the data folder, at most 12
    float m_SoundScapelastPlayDuration = 0;             // seconds

    static constexpr auto recordFields() {
        using S = TravelStepSaveData;
        return std::tuple{
            engine::recordField("m_stepState", &S::m_stepState),
            engine::recordField("m_playCount", &S::m_playCount),
            engine::recordField("m_playSoundscapeMeditationCount", &S::m_playSoundscapeMeditationCount),
            engine::recordField("m_activityImageIndex", &S::m_activityImageIndex),
            engine::recordField("m_wasShown", &S::m_wasShown),
            engine::recordField("m_soundscapeWasShown", &S::m_soundscapeWasShown),
            engine::recordField("m_lastPlayDuration", &S::m_lastPlayDuration),
            engine::recordField("m_activityScreenshotArray", &S::m_activityScreenshotArray),
            engine::recordField("m_SoundScapelastPlayDuration", &S::m_SoundScapelastPlayDuration),
        };
    }
};

// The steps of a new travel: step 0 open, the others locked.
std::vector<TravelStepSaveData> NewTravelSteps();

struct TravelSaveData {
    std::int32_t m_lastMeditationPlayed = -1; // -1: none
    bool m_lastMedWasSoundscape = false;
    std::int32_t m_lastSoundScapePlayed = -1; // linked step index; -1: none
    std::array<std::int32_t, MediatationLengthCount> m_playedMeditationLengthArray{};
    std::vector<TravelStepSaveData> m_travelStepSaveDataArray = NewTravelSteps();
    std::string m_travelGuid; // reserved: always written empty

    static constexpr auto recordFields() {
        using T = TravelSaveData;
        return std::tuple{
            engine::recordField("m_lastMeditationPlayed", &T::m_lastMeditationPlayed),
            engine::recordField("m_lastMedWasSoundscape", &T::m_lastMedWasSoundscape),
            engine::recordField("m_lastSoundScapePlayed", &T::m_lastSoundScapePlayed),
            engine::recordField("m_playedMeditationLengthArray", &T::m_playedMeditationLengthArray),
            engine::recordField("m_travelStepSaveDataArray", &T::m_travelStepSaveDataArray),
            engine::recordField("m_travelGuid", &T::m_travelGuid),
        };
    }
};

struct TimerStepSaveData {
    std::int32_t m_playCount = 0;

    static constexpr auto recordFields() {
        return std::tuple{engine::recordField("m_playCount", &TimerStepSaveData::m_playCount)};
    }
};

// Entries per timer record: one per timer soundscape, plus a last one that is carried and never read.
inline constexpr int TimerStepSaveDataCount = TimerSoundscapeCount + 1;

struct TimerSaveData {
    std::vector<TimerStepSaveData> m_timerStepSaveDataArray =
        std::vector<TimerStepSaveData>(TimerStepSaveDataCount);

    static constexpr auto recordFields() {
        return std::tuple{
            engine::recordField("m_timerStepSaveDataArray", &TimerSaveData::m_timerStepSaveDataArray)};
    }
};

struct SaveContext {
    bool m_isShowMailchimpPanel = false;
    bool m_isSharePanelShown = false;
    bool m_isSocialMediaPanelShown = false;
    bool m_isEmailSend = false;
    std::string m_userEmail;
    bool m_isCustomDestinationSend = false;
    bool m_neverReminfRating = false;
    float m_musicVolume = 0.75f;
    float m_ambiancesVolume = 0.75f;
    float m_voicesVolume = 0.75f;
    bool m_isCamelCampAdvicePlayed = false;
    bool m_isNotebookAdvicePlayed = false;
    bool m_isDrawingAdvicePlayed = false;
    bool m_isLegendKingArthurAdvisePlayed = false;
    bool m_isCosmosAdvisePlayed = false;
    bool m_isAmazonAdvisePlayed = false;
    bool m_isLungsEarthUnlockPlayed = false;
    bool m_isGrandNordAdvisePlayed = false;
    bool m_secondTravelBonusMedS20MinPlayed = false;
    std::int32_t m_secondTravelBonusMedNotReadyCount = 0;
    bool m_SevenTravelBonusOursMeditationPlayed = false;
    std::int32_t m_sevenTravelBonusMedNotReadyCount = 0;
    std::int32_t m_lungOfEarthNotReadyCount = 0;
    std::int32_t m_lungOfEarthReadyCount = 0;
    std::int32_t m_GrandNordSaisonCount = 0;          // 0 winter, 1 spring, 2 summer, 3 autumn
    std::int32_t m_GrandNordPreviousSaisonCount = -1; // -1: no season audio started yet
    std::vector<TravelSaveData> m_travelSaveDataArray = std::vector<TravelSaveData>(TravelCount);
    // Only the first record is used; each progress reset appends one.
    std::vector<TimerSaveData> m_timerSaveDataArray = std::vector<TimerSaveData>(1);

    // The progress reset: travels, advice flags and bonus counters back to new; volumes, the
    // newsletter, share, social-media and rating flags, the e-mail and the first timer record kept.
    // Does not save.
    void ResetTravelData();

    // After a load: pads a travel list of 1 to 6 records to 7 (files of earlier versions), and
    // repairs what the system never writes (no travels, a travel with fewer than 7 steps, no timer
    // record or a short one). Returns one line per repair, for the log; padding is not a repair.
    std::vector<std::string> PadAndRepairAfterLoad();

    static constexpr auto recordFields() {
        using C = SaveContext;
        return std::tuple{
            engine::recordField("m_isShowMailchimpPanel", &C::m_isShowMailchimpPanel),
            engine::recordField("m_isSharePanelShown", &C::m_isSharePanelShown),
            engine::recordField("m_isSocialMediaPanelShown", &C::m_isSocialMediaPanelShown),
            engine::recordField("m_isEmailSend", &C::m_isEmailSend),
            engine::recordField("m_userEmail", &C::m_userEmail),
            engine::recordField("m_isCustomDestinationSend", &C::m_isCustomDestinationSend),
            engine::recordField("m_neverReminfRating", &C::m_neverReminfRating),
            engine::recordField("m_musicVolume", &C::m_musicVolume),
            engine::recordField("m_ambiancesVolume", &C::m_ambiancesVolume),
            engine::recordField("m_voicesVolume", &C::m_voicesVolume),
            engine::recordField("m_isCamelCampAdvicePlayed", &C::m_isCamelCampAdvicePlayed),
            engine::recordField("m_isNotebookAdvicePlayed", &C::m_isNotebookAdvicePlayed),
            engine::recordField("m_isDrawingAdvicePlayed", &C::m_isDrawingAdvicePlayed),
            engine::recordField("m_isLegendKingArthurAdvisePlayed", &C::m_isLegendKingArthurAdvisePlayed),
            engine::recordField("m_isCosmosAdvisePlayed", &C::m_isCosmosAdvisePlayed),
            engine::recordField("m_isAmazonAdvisePlayed", &C::m_isAmazonAdvisePlayed),
            engine::recordField("m_isLungsEarthUnlockPlayed", &C::m_isLungsEarthUnlockPlayed),
            engine::recordField("m_isGrandNordAdvisePlayed", &C::m_isGrandNordAdvisePlayed),
            engine::recordField("m_secondTravelBonusMedS20MinPlayed", &C::m_secondTravelBonusMedS20MinPlayed),
            engine::recordField("m_secondTravelBonusMedNotReadyCount",
                                &C::m_secondTravelBonusMedNotReadyCount),
            engine::recordField("m_SevenTravelBonusOursMeditationPlayed",
                                &C::m_SevenTravelBonusOursMeditationPlayed),
            engine::recordField("m_sevenTravelBonusMedNotReadyCount", &C::m_sevenTravelBonusMedNotReadyCount),
            engine::recordField("m_lungOfEarthNotReadyCount", &C::m_lungOfEarthNotReadyCount),
            engine::recordField("m_lungOfEarthReadyCount", &C::m_lungOfEarthReadyCount),
            engine::recordField("m_GrandNordSaisonCount", &C::m_GrandNordSaisonCount),
            engine::recordField("m_GrandNordPreviousSaisonCount", &C::m_GrandNordPreviousSaisonCount),
            engine::recordField("m_travelSaveDataArray", &C::m_travelSaveDataArray),
            engine::recordField("m_timerSaveDataArray", &C::m_timerSaveDataArray),
        };
    }
};

// Bounds on the lists of a file from outside, far above anything the system writes: longer lists
// are cut while the file is read (the rest dropped, logged, the original kept aside).
inline constexpr std::size_t MaxTravelRecords = 64;
inline constexpr std::size_t MaxStepRecordsPerTravel = 64;
inline constexpr std::size_t MaxDrawingPathsPerStep = 12; // the drawing ring holds twelve
inline constexpr std::size_t MaxTimerRecords = 100000;    // one more per progress reset
inline constexpr std::size_t MaxTimerCountsPerRecord = 64;

const JsonListBounds& SaveFileListBounds();

} // namespace core

#pragma once
// The state every scene shares, and the only gateway to the progress record.
//
// Two kinds of state live here: the selection and hand-over fields of the current run (public,
// never saved; a new run starts from the defaults below), and the progress record SaveContext,
// which only the operations below read and change. Operations marked "saved" rewrite the whole
// "SavedData.json" after the change; the others wait for the next saving operation.
//
// Properties: a record value P exposed as a property is read with P() and written with set_P(v),
// e.g. m_isEmailSend() / set_m_isEmailSend(true). Writing a property saves, except
// set_neverRemindRating (its caller saves right after).
//
// A saving operation that stores the value already stored writes nothing (the volumes are still
// sent to the audio engine).
//
// Indices: "guarded" operations answer 0, false or E_LOCKED, or do nothing, unless the step is 0
// to 6 and the travel and step records exist; so the bonus step 7 reads as locked and unplayed and
// setting it is ignored without writing the file. Every other operation also checks its indices and
// treats a bad one the same way, so no call can reach outside the record.
//
// Main thread only.

#include "core/mediatation_length.hpp"
#include "core/save_context.hpp"
#include "core/travel_step_state.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::string_view SavedDataFileName = "SavedData.json";
// Where a run saves when "SavedData.json" exists but could not be read (it is then left untouched).
inline constexpr std::string_view RecoveredSuffix = ".recovered";
inline constexpr std::string_view MusicVolumeParameter = "Game_Parameter_Volume_Bus_Music";
inline constexpr std::string_view AmbianceVolumeParameter = "Game_Parameter_Volume_Bus_Ambiance";
inline constexpr std::string_view VoiceVolumeParameter = "Game_Parameter_Volume_Bus_Voice";

// The level sent for a volume of 0 to 1: an ease-out from -96 at 0 to +6 at 1. Values outside
// 0 to 1 are taken as the nearer end.
float VolumeCurve(float volume);

class GameManager {
public:
    static constexpr int imageCountPerTraveMax = 12; // drawings kept per step
    static constexpr int m_maxTravelCurrentlyAvailable = 2;

    // The one instance, made with the defaults on first use and never destroyed.
    static GameManager& Instance();

    // --- life cycle ------------------------------------------------------------------------------
    // Once per run: loads the progress record, applies the volumes. Later calls do nothing.
    void init();
    bool IsInit() const { return m_isInit; }
    // Writes the whole record to "SavedData.json" (to "SavedData.json.recovered" in a run that could
    // not read it). False when the write failed (logged).
    bool SaveTravelData();
    // The progress reset of the record, then one save.
    void ResetTravelSaveData();
    // Read-only view of the record, for checks and diagnostics; change it through the operations.
    const SaveContext& GetSaveContext() const { return m_saveContext; }

    // --- step progress ---------------------------------------------------------------------------
    TravelStepState GetTravelStepState(int travel, int step) const;          // guarded
    void SetTravelStepState(int travel, int step, TravelStepState state);    // guarded; saved
    int GetTravelStepPlayCount(int travel, int step) const;                  // guarded
    void SetTravelStepPlayCount(int travel, int step, int count);            // saved
    void IncrementTravelStepPlayCount(int travel, int step);                 // saved
    bool IsPlayedMeditation(int travel, int step) const;                     // play count > 0
    bool IsNotPlayedMeditation(int travel, int step) const;                  // E_AVAILABLE and never played
    int GetTravelStepNotPlayedCount(int travel) const;                       // steps 0-6 never played
    int GetTravelNotPlayedCount() const;                                     // travels with no step played
    int GetTravelStepPlayCountForAllTravels(int step) const;                 // sum over the 7 travels
    float GetTravelStepLastPlayDuration(int travel, int step) const;         // guarded; seconds
    void SetTravelStepLastPlayDuration(int travel, int step, float seconds); // saved
    void IncrementSoundscapePlayCount(int travel, int step);                 // saved
    int GetSoundscapePlayCount(int travel, int step) const;                  // guarded
    void SetTravelSoundScapeStepLastPlayDuration(int travel, int step, float seconds); // saved
    float GetTravelSoundScapeStepLastPlayDuration(int travel, int step) const;         // guarded
    // The highest step index that is E_AVAILABLE or E_SELECTED; 0 when none is open.
    int GetLastAvailable(int travel) const;
    // True only when stepIndex is the travel's last step and that step is open.
    bool IsLastAvailable(int travel, int stepIndex) const;
    // The highest step index not yet shown; 0 when every step was shown.
    int GetLastNotShown(int travel) const;
    bool travelStepWasShown(int travel, int step) const;
    void SetWasShown(int travel, int step); // saved
    bool soundscapeWasShown(int travel, int step) const;
    void SetSoundscapeWasShown(int travel, int step); // saved

    // --- travel-level progress -------------------------------------------------------------------
    void setLasMeditationPlayed(int travel, int step);         // not saved
    void setLasSoundscapePlayed(int travel, int soundscapeId); // linked step index; not saved
    int getLastMeditationPlayed(int travel) const;             // -1: none
    int getLastSoundscapePlayed(int travel) const;             // -1: none
    bool IsLastMedPlayedSoundscape(int travel) const;
    void IncTravelPlayedMeditationLength(int travel, MediatationLength length); // saved
    int GetTravelMeditationLengthPlayedCount(int travel, MediatationLength length) const;
    int GetTravelMeditationLengthPlayedCountForAllTravel(MediatationLength length) const;

    // --- drawings of step m_currentSelectedStep ----------------------------------------------------
    // The slot the next drawing takes: m_activityImageIndex mod 12.
    int getCurrentTravelStepActivityImageId(int travel) const;
    // Appends the path while fewer than 12 drawings were ever stored, else replaces the slot's
    // entry; then counts the drawing. Not saved (the drawing activity saves right after).
    void addCurrentTravelStepActivityImage(int travel, const std::string& relativePath);
    // False when the step has no path at imageIndex.
    bool getTravelStepActivityImagePath(int travel, int step, int imageIndex, std::string& path) const;

    // --- timer soundscapes (guarded: index 0 to 35) ----------------------------------------------
    int GetTimerStepPlayCount(int timer, int index) const;
    void IncTimerStepPlayCount(int timer, int index); // not saved

    // --- volumes (0 to 1) --------------------------------------------------------------------------
    void SetMusicVolume(float volume); // stored, sent, saved
    void SetAmbiancesVolume(float volume);
    void SetVoicesVolume(float volume);
    float GetMusicVolume() const { return m_saveContext.m_musicVolume; }
    float GetAmbiancesVolume() const { return m_saveContext.m_ambiancesVolume; }
    float GetVoicesVolume() const { return m_saveContext.m_voicesVolume; }
    // Sends the three volumes through the volume curve to the audio engine's global parameters.
    void RefreshSoundVolumes();

    // --- durations of the selected meditation (not saved) -----------------------------------------
    void SetMeditationLength(MediatationLength length, float minutes);
    float GetMeditationLength(MediatationLength length) const;

    // --- flags and counters of the record (properties; writing saves) ----------------------------
    bool m_isEmailSend() const { return m_saveContext.m_isEmailSend; }
    void set_m_isEmailSend(bool value) { SetAndSave(&SaveContext::m_isEmailSend, value); }
    const std::string& m_userEmail() const { return m_saveContext.m_userEmail; }
    void set_m_userEmail(std::string value) { SetAndSave(&SaveContext::m_userEmail, std::move(value)); }
    bool m_isCustomDestinationSend() const { return m_saveContext.m_isCustomDestinationSend; }
    void set_m_isCustomDestinationSend(bool value) {
        SetAndSave(&SaveContext::m_isCustomDestinationSend, value);
    }
    bool m_isLungsEarthUnlockPlayed() const { return m_saveContext.m_isLungsEarthUnlockPlayed; }
    void set_m_isLungsEarthUnlockPlayed(bool value) {
        SetAndSave(&SaveContext::m_isLungsEarthUnlockPlayed, value);
    }
    int m_lungOfEarthNotReadyCount() const { return m_saveContext.m_lungOfEarthNotReadyCount; }
    void set_m_lungOfEarthNotReadyCount(int value) {
        SetAndSave(&SaveContext::m_lungOfEarthNotReadyCount, value);
    }
    int m_lungOfEarthReadyCount() const { return m_saveContext.m_lungOfEarthReadyCount; }
    void set_m_lungOfEarthReadyCount(int value) { SetAndSave(&SaveContext::m_lungOfEarthReadyCount, value); }
    int m_GrandNordSaisonCount() const { return m_saveContext.m_GrandNordSaisonCount; }
    void set_m_GrandNordSaisonCount(int value) { SetAndSave(&SaveContext::m_GrandNordSaisonCount, value); }
    int m_GrandNordPreviousSaisonCount() const { return m_saveContext.m_GrandNordPreviousSaisonCount; }
    void set_m_GrandNordPreviousSaisonCount(int value) {
        SetAndSave(&SaveContext::m_GrandNordPreviousSaisonCount, value);
    }
    bool m_isCamelCampAdvicePlayed() const { return m_saveContext.m_isCamelCampAdvicePlayed; }
    void set_m_isCamelCampAdvicePlayed(bool value) {
        SetAndSave(&SaveContext::m_isCamelCampAdvicePlayed, value);
    }
    bool m_isLegendKingArthurAdvisePlayed() const { return m_saveContext.m_isLegendKingArthurAdvisePlayed; }
    void set_m_isLegendKingArthurAdvisePlayed(bool value) {
        SetAndSave(&SaveContext::m_isLegendKingArthurAdvisePlayed, value);
    }
    bool m_isCosmosAdvisePlayed() const { return m_saveContext.m_isCosmosAdvisePlayed; }
    void set_m_isCosmosAdvisePlayed(bool value) { SetAndSave(&SaveContext::m_isCosmosAdvisePlayed, value); }
    bool m_isAmazonAdvisePlayed() const { return m_saveContext.m_isAmazonAdvisePlayed; }
    void set_m_isAmazonAdvisePlayed(bool value) { SetAndSave(&SaveContext::m_isAmazonAdvisePlayed, value); }
    bool m_isGrandNordAdvisePlayed() const { return m_saveContext.m_isGrandNordAdvisePlayed; }
    void set_m_isGrandNordAdvisePlayed(bool value) {
        SetAndSave(&SaveContext::m_isGrandNordAdvisePlayed, value);
    }
    bool m_isNotebookAdvicePlayed() const { return m_saveContext.m_isNotebookAdvicePlayed; }
    void set_m_isNotebookAdvicePlayed(bool value) {
        SetAndSave(&SaveContext::m_isNotebookAdvicePlayed, value);
    }
    bool m_isDrawingAdvicePlayed() const { return m_saveContext.m_isDrawingAdvicePlayed; }
    void set_m_isDrawingAdvicePlayed(bool value) { SetAndSave(&SaveContext::m_isDrawingAdvicePlayed, value); }
    bool m_isSharePanelShown() const { return m_saveContext.m_isSharePanelShown; }
    void set_m_isSharePanelShown(bool value) { SetAndSave(&SaveContext::m_isSharePanelShown, value); }
    bool m_isSocialMediaPanelShown() const { return m_saveContext.m_isSocialMediaPanelShown; }
    void set_m_isSocialMediaPanelShown(bool value) {
        SetAndSave(&SaveContext::m_isSocialMediaPanelShown, value);
    }

    // The record's m_neverReminfRating; writing does not save.
    bool neverRemindRating() const { return m_saveContext.m_neverReminfRating; }
    void set_neverRemindRating(bool value) { m_saveContext.m_neverReminfRating = value; }

    void SetIsShowMailchimpPanel() { SetAndSave(&SaveContext::m_isShowMailchimpPanel, true); }
    bool IsShowMailchimpPanel() const { return m_saveContext.m_isShowMailchimpPanel; }
    void SetSecondTravelBonusMedS20MinPlayed(bool value) {
        SetAndSave(&SaveContext::m_secondTravelBonusMedS20MinPlayed, value);
    }
    bool GetSecondTravelBonusMedS20MinPlayed() const {
        return m_saveContext.m_secondTravelBonusMedS20MinPlayed;
    }
    void SetSevenTravelBonusOursMeditationPlayed(bool value) {
        SetAndSave(&SaveContext::m_SevenTravelBonusOursMeditationPlayed, value);
    }
    bool GetSevenTravelBonusOursMeditationPlayed() const {
        return m_saveContext.m_SevenTravelBonusOursMeditationPlayed;
    }
    void IncrementSecondTravelBonusMedNotReadyCount() { ++m_saveContext.m_secondTravelBonusMedNotReadyCount; }
    int GetSecondTravelBonusMedNotReadyCount() const {
        return m_saveContext.m_secondTravelBonusMedNotReadyCount;
    }
    void IncrementSevenTravelBonusMedNotReadyCount() { ++m_saveContext.m_sevenTravelBonusMedNotReadyCount; }
    int GetSevenTravelBonusMedNotReadyCount() const {
        return m_saveContext.m_sevenTravelBonusMedNotReadyCount;
    }

    // --- screen sleep ------------------------------------------------------------------------------
    void setNeverSleep();          // the screen never dims while the application runs
    void setDefaultSleepTimeout(); // the system's own setting applies again

    // --- for tests only ----------------------------------------------------------------------------
    // Back to the state of a new process: defaults, a new record, not initialised.
    static void ResetForTests();

    // --- shared state of the run (never saved) ---------------------------------------------------
    bool m_backFromIngame = false;
    std::uint32_t m_noteBookActivityEventPlayingId = 0;
    bool m_showNetworkErrorPanel = false;
    bool m_isFirstLaunch = true;
    MediatationLength m_mediationLength = MediatationLength::E_TEN_MINUTES;
    int m_currentSelectedTravel = 0;
    std::string m_currentSelectedTravelId;
    int m_currentSelectedStep = 0;
    int m_currentSelectedLinkedStepButtonIndex = 0;
    int m_currentSelectedStamp = -1;
    int m_stepCount = TravelStepCount;
    std::string m_currentSelectedTimerId;
    bool m_canPlay = true;
    std::string m_currentSoundPlayEventName;
    std::string m_currentSoundStopEventName;
    std::string m_currentSoundPauseEventName;
    std::string m_currentSoundResumeEventName;
    std::string m_currentSoundSwitchGroupName;
    std::string m_currentSoundSwitchStateName;
    int m_currentSelectedTimer = 0;
    int m_currentSelectedTimerStep = 0;
    bool m_backFromTimerMeditationScene = false;
    std::array<float, MediatationLengthCount> m_currentMeditationLengthArray{};
    bool m_isTravelJournalScene = true;
    // Live scene controllers and buttons, null when their scene is not loaded.
    engine::Handle<engine::Component> m_travelMedScene;
    engine::Handle<engine::Component> m_myMedScene;
    engine::Handle<engine::Component> m_mapScenePlayButton;
    engine::Handle<engine::Component> m_timerPlayBtn;

private:
    GameManager() = default;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    void LoadSaveContext();

    TravelSaveData* Travel(int travel);
    const TravelSaveData* Travel(int travel) const;
    // The step's record when travel and step exist and the step is 0 to 6; else null.
    TravelStepSaveData* Step(int travel, int step);
    const TravelStepSaveData* Step(int travel, int step) const;
    TimerStepSaveData* TimerStep(int timer, int index);
    const TimerStepSaveData* TimerStep(int timer, int index) const;

    // Saving operations write the file only when the stored value changes: a caller that asks
    // every frame for what is already stored must not rewrite the file every frame.
    template <class T, class V>
    void SetAndSave(T SaveContext::*field, V&& value) {
        StoreAndSave(m_saveContext.*field, std::forward<V>(value));
    }
    template <class T, class V>
    void StoreAndSave(T& stored, V&& value) {
        if (stored == value) {
            return;
        }
        stored = std::forward<V>(value);
        SaveTravelData();
    }
    void RefreshSoundVolumesAfter(float& stored, float volume);

    bool m_isInit = false;
    SaveContext m_saveContext;
    std::string m_saveFileName = std::string(SavedDataFileName);
};

} // namespace core

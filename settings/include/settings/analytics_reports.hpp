#pragma once
// Every usage report the scenes make, in one place: the screen names, the event categories and
// actions, the remote-services analytics and the app events with their parameters. Scenes call
// these rather than spelling the texts. Travel and step numbers are indices (0-based); the texts
// carry them + 1. Travel names are the catalogue's localized names.

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

class AnalyticsReporter;

namespace ScreenNames {
inline constexpr const char* kHeadphoneScene = "Headphone Scene";
inline constexpr const char* kMainScene = "Main Scene";
inline constexpr const char* kInformationScene = "Information Scene";
inline constexpr const char* kMapScene = "Map Scene";
inline constexpr const char* kMyTravelMeditationScene = "My Travel Meditation Scene";
inline constexpr const char* kMyMeditationScene = "My Meditation Scene";
inline constexpr const char* kUloTimerScene = "Ulo Timer Scene";
inline constexpr const char* kUloTimerMeditationScene = "Ulo Timer Meditation Scene";
inline constexpr const char* kActivityScene = "Activity Scene";
inline constexpr const char* kTravelJournalInGameScene = "Travel Journal In Game Scene";
inline constexpr const char* kTravelJournalScene = "Travel Journal Scene";
inline constexpr const char* kDrawingLibraryScene = "Drawing Library Scene";
} // namespace ScreenNames

// How a meditation ended (or began), as the action texts end.
enum class MeditationMoment { E_STARTED, E_NORMAL_ENDING, E_STOPPED_BEFORE_END };

namespace AnalyticsReports {

// --- Texts -------------------------------------------------------------------------------------
std::string TravelCategory(int travelIndex);                                // "Travel 7"
std::string GuidedMeditationAction(int stepIndex, MeditationMoment moment); // "Guided Meditation 7 : Started"
std::string GuidedMeditationPlayCountAction(int stepIndex);                 // "... 7 : Play Count"
std::string SoundscapeMeditationAction(int linkedStepIndex, MeditationMoment moment);
std::string SoundscapeMeditationPlayCountAction(int stepIndex); // "Soundscape Meditation 3 : Play Count"
// By presentation order 0..6; empty for any other index.
std::string TravelStoneAction(int presentationIndex);

inline constexpr const char* kTravelStoneCategory = "Travel Stone";
inline constexpr const char* kInformationCategory = "Information";
inline constexpr const char* kFacebookPageClicked = "Ulo Facebook page clicked";
inline constexpr const char* kSeventhStepPopupCategory = "7th step popup";
inline constexpr const char* kYesClicked = "Yes clicked";
inline constexpr const char* kNoClicked = "No clicked";

// --- Screen-and-event reports (through the scene's analytics reporter; none without one) ------
void ReportTravelStoneTouched(AnalyticsReporter* reporter, int presentationIndex);
void ReportGuidedMeditation(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                            MeditationMoment moment);
void ReportGuidedMeditationPlayCount(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                                     std::int64_t playCount);
void ReportSoundscapeMeditation(AnalyticsReporter* reporter, int travelIndex, int linkedStepIndex,
                                MeditationMoment moment);
void ReportSoundscapeMeditationPlayCount(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                                         std::int64_t playCount);
void ReportCreditTouched(AnalyticsReporter* reporter, const std::string& creditAction);
void ReportFacebookPageTouched(AnalyticsReporter* reporter);
void ReportSeventhStepAnswer(AnalyticsReporter* reporter, bool yes);

// --- Remote-services analytics ----------------------------------------------------------------
void ReportRemoteServicesReady(); // the standard login event
void ReportJournalSceneStarted(); // "scene info" event and the current screen "scene activité"

// --- Social-network app events ----------------------------------------------------------------
void ReportTravelStarted(const std::string& localizedTravelName);
void ReportFirstMeditationStarted(const std::string& localizedTravelName);
void ReportFirstMeditationComplete(const std::string& localizedTravelName);
void ReportTravelComplete(const std::string& localizedTravelName);
void ReportRegistrationComplete();

} // namespace AnalyticsReports
} // namespace settings

/*
 * Builds the texts of the usage reports and sends each through one of two routes. Screen-and-event
 * reports go through the reporter the caller passes and are dropped when it is null; remote
 * analytics and app events go straight to the current reporting service and need no reporter.
 * Travel and step indices come in counted from 0 and leave as numbers counted from 1, while the
 * travel stones' texts are looked up in a table.
 */
#include "settings/analytics_reports.hpp"

#include "engine/log.hpp"
#include "services/reporting/reporting.hpp"
#include "settings/analytics_reporter.hpp"

#include <array>

namespace settings::AnalyticsReports {
namespace {

services::reporting::Reporting& reporting() {
    return services::reporting::Reporting::current();
}

// The separator is part of the ending, so callers append it directly to the step number.
const char* ending(MeditationMoment moment) {
    switch (moment) {
    case MeditationMoment::E_STARTED:
        return " : Started";
    case MeditationMoment::E_NORMAL_ENDING:
        return " : NormalEnding";
    case MeditationMoment::E_STOPPED_BEFORE_END:
        return " : StoppedBeforeEnd";
    }
    // Reached only by a value outside the enumeration; the action then stops after its number.
    return "";
}

// Index 6 becomes "7". The range is not checked, so -1 would give "0".
std::string number(int index) {
    return std::to_string(index + 1);
}

// A scene without its reporter set in the scene file reports nothing; the scene still works.
bool present(AnalyticsReporter* reporter) {
    return reporter != nullptr;
}

} // namespace

std::string TravelCategory(int travelIndex) {
    return "Travel " + number(travelIndex);
}
std::string GuidedMeditationAction(int stepIndex, MeditationMoment moment) {
    return "Guided Meditation " + number(stepIndex) + ending(moment);
}
std::string GuidedMeditationPlayCountAction(int stepIndex) {
    return "Guided Meditation " + number(stepIndex) + " : Play Count";
}
std::string SoundscapeMeditationAction(int linkedStepIndex, MeditationMoment moment) {
    return "Soundscape Meditation (linked step) " + number(linkedStepIndex) + ending(moment);
}
std::string SoundscapeMeditationPlayCountAction(int stepIndex) {
    return "Soundscape Meditation " + number(stepIndex) + " : Play Count";
}

std::string TravelStoneAction(int presentationIndex) {
    // Indexed by presentation order, which is not travel order: index 0 is the 5th travel and
    // index 1 the 1st, so reordering these entries changes what a stone reports.
    static constexpr std::array<const char*, 7> kActions{
        "5th Travel Clicked",           "1st Travel Clicked", "2nd Travel Clicked",
        "3rd Travel Clicked",           "4th Travel Clicked", "Cosmoso 6th Travel Clicked",
        "Deep North 7th Travel Clicked"};
    // Tested while still signed: a negative index cast to size_t would become a huge one.
    if (presentationIndex < 0 || presentationIndex >= static_cast<int>(kActions.size())) {
        return {};
    }
    return kActions[static_cast<std::size_t>(presentationIndex)];
}

void ReportTravelStoneTouched(AnalyticsReporter* reporter, int presentationIndex) {
    const std::string action = TravelStoneAction(presentationIndex);
    // Checked before the reporter, so a bad index is logged even in a scene without one.
    if (action.empty()) {
        engine::Log::warning("No travel stone report for presentation index " +
                             std::to_string(presentationIndex));
        return;
    }
    if (present(reporter)) {
        reporter->LogEvent(kTravelStoneCategory, action);
    }
}

void ReportGuidedMeditation(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                            MeditationMoment moment) {
    if (present(reporter)) {
        // The travel goes in the category and the step in the action: travel 0, step 6 and
        // E_STARTED give "Travel 1" and "Guided Meditation 7 : Started".
        reporter->LogEvent(TravelCategory(travelIndex), GuidedMeditationAction(stepIndex, moment));
    }
}

void ReportGuidedMeditationPlayCount(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                                     std::int64_t playCount) {
    if (present(reporter)) {
        // The third argument selects the LogEvent overload that carries a number, so the count
        // stays out of the action text.
        reporter->LogEvent(TravelCategory(travelIndex), GuidedMeditationPlayCountAction(stepIndex),
                           playCount);
    }
}

void ReportSoundscapeMeditation(AnalyticsReporter* reporter, int travelIndex, int linkedStepIndex,
                                MeditationMoment moment) {
    if (present(reporter)) {
        // This action says "(linked step)" before the number and the soundscape play count does
        // not, so a filter on the start of the text must allow for both forms.
        reporter->LogEvent(TravelCategory(travelIndex), SoundscapeMeditationAction(linkedStepIndex, moment));
    }
}

void ReportSoundscapeMeditationPlayCount(AnalyticsReporter* reporter, int travelIndex, int stepIndex,
                                         std::int64_t playCount) {
    if (present(reporter)) {
        reporter->LogEvent(TravelCategory(travelIndex), SoundscapeMeditationPlayCountAction(stepIndex),
                           playCount);
    }
}

void ReportCreditTouched(AnalyticsReporter* reporter, const std::string& creditAction) {
    if (present(reporter)) {
        reporter->LogEvent(kInformationCategory, creditAction);
    }
}

void ReportFacebookPageTouched(AnalyticsReporter* reporter) {
    if (present(reporter)) {
        reporter->LogEvent(kInformationCategory, kFacebookPageClicked);
    }
}

void ReportSeventhStepAnswer(AnalyticsReporter* reporter, bool yes) {
    if (present(reporter)) {
        reporter->LogEvent(kSeventhStepPopupCategory, yes ? kYesClicked : kNoClicked);
    }
}

void ReportRemoteServicesReady() {
    reporting().analytics().logLoginEvent();
}

void ReportJournalSceneStarted() {
    reporting().analytics().logEvent("scene info", "starting scene", ScreenNames::kTravelJournalScene);
    reporting().analytics().setCurrentScreen("scene activité", ScreenNames::kTravelJournalScene);
}

void ReportTravelStarted(const std::string& localizedTravelName) {
    // This event names its parameter "travel_started_name", while the three travel events below
    // use "travel_name".
    reporting().appEvents().logAppEvent("travel_started", 1.0f,
                                        {{"travel_started_name", localizedTravelName}});
}
void ReportFirstMeditationStarted(const std::string& localizedTravelName) {
    reporting().appEvents().logAppEvent("first_meditation_started", 1.0f,
                                        {{"travel_name", localizedTravelName}});
}
void ReportFirstMeditationComplete(const std::string& localizedTravelName) {
    reporting().appEvents().logAppEvent("first_meditation_complete", 1.0f,
                                        {{"travel_name", localizedTravelName}});
}
void ReportTravelComplete(const std::string& localizedTravelName) {
    reporting().appEvents().logAppEvent("travel_complete", 1.0f, {{"travel_name", localizedTravelName}});
}
void ReportRegistrationComplete() {
    reporting().appEvents().logAppEvent("registration_complete");
}

} // namespace settings::AnalyticsReports

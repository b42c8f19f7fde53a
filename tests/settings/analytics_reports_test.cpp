/*
 * Pins the exact texts and fields of the usage reports made by the application's scenes. The first
 * test covers the functions that build category and action texts from indexes. The others call the
 * report functions and compare what the scoped reporting has kept, in order, as one line per
 * report. Screen and event reports pass through a reporter component of the scene, whereas the
 * remote analytics and app event functions take no reporter.
 */
#include "engine/testing/harness.hpp"
#include "services/reporting/reporting.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"

#include <gtest/gtest.h>

namespace settings_test {
namespace {

using namespace settings;
using namespace settings::AnalyticsReports;
using services::reporting::ScopedReporting;
using services::reporting::toJson;

// Indexes count from zero and the texts from one, so index 6 gives "Travel 7". Reports are grouped
// by these texts, so a changed letter would make a different category or action.
TEST(AnalyticsTexts, CategoriesAndActionsCarryTheNumbersPlusOne) {
    // The play count texts of the soundscapes lack the "(linked step)" that their moment texts
    // carry. The travel stones do not follow the plus-one rule throughout: 0 gives the 5th travel,
    // 1 to 4 give their own number, and 5 and 6 give the 6th and 7th. Indexes outside 0 to 6 give
    // an empty text.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {TravelCategory(0), "Travel 1"},
        {TravelCategory(6), "Travel 7"},
        {GuidedMeditationAction(6, MeditationMoment::E_STARTED), "Guided Meditation 7 : Started"},
        {GuidedMeditationAction(0, MeditationMoment::E_NORMAL_ENDING), "Guided Meditation 1 : NormalEnding"},
        {GuidedMeditationAction(2, MeditationMoment::E_STOPPED_BEFORE_END),
         "Guided Meditation 3 : StoppedBeforeEnd"},
        {GuidedMeditationPlayCountAction(9), "Guided Meditation 10 : Play Count"},
        {SoundscapeMeditationAction(1, MeditationMoment::E_STARTED),
         "Soundscape Meditation (linked step) 2 : Started"},
        {SoundscapeMeditationAction(3, MeditationMoment::E_NORMAL_ENDING),
         "Soundscape Meditation (linked step) 4 : NormalEnding"},
        {SoundscapeMeditationAction(4, MeditationMoment::E_STOPPED_BEFORE_END),
         "Soundscape Meditation (linked step) 5 : StoppedBeforeEnd"},
        {SoundscapeMeditationPlayCountAction(5), "Soundscape Meditation 6 : Play Count"},
        {TravelStoneAction(0), "5th Travel Clicked"},
        {TravelStoneAction(1), "1st Travel Clicked"},
        {TravelStoneAction(2), "2nd Travel Clicked"},
        {TravelStoneAction(3), "3rd Travel Clicked"},
        {TravelStoneAction(4), "4th Travel Clicked"},
        {TravelStoneAction(5), "Cosmoso 6th Travel Clicked"},
        {TravelStoneAction(6), "Deep North 7th Travel Clicked"},
        {TravelStoneAction(7), ""},
        {TravelStoneAction(-1), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

// Sets up a world with one reporter and a reporting of its own for each test, so the recent list
// holds just what that test reported.
class AnalyticsReportsTest : public ::testing::Test {
protected:
    // Joins facility, kind and fields with spaces. Time and account are left out, so no fixed
    // clock is needed here.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& r : reporting->recent()) {
            out.push_back(std::string(services::reporting::facilityName(r.facility)) + " " + r.kind + " " +
                          r.fields.dump());
        }
        return out;
    }
    // The order of these members matters. They are built from top to bottom, and the reporter
    // needs the harness's world; they are destroyed from bottom to top, so the scoped reporting
    // ends before the harness.
    engine::testing::Harness h;
    ScopedReporting reporting;
    // A reference, not an owner: the component belongs to the object created in the world.
    AnalyticsReporter& reporter = h.world().createObject("Analytics").addComponent<AnalyticsReporter>();
};

TEST_F(AnalyticsReportsTest, ScreenAndEventReportsGoThroughTheScenesReporter) {
    reporter.LogScreen(ScreenNames::kMapScene);
    // Index 5 is the sixth stone, whose text carries a name of its own before the number.
    ReportTravelStoneTouched(&reporter, 5);
    ReportGuidedMeditation(&reporter, 6, 6, MeditationMoment::E_STARTED);
    // The two indexes are raised by one in the texts, but the count is passed on as it is: 2 stays
    // 2.
    ReportGuidedMeditationPlayCount(&reporter, 6, 6, 2);
    // The first index picks the travel and the second the meditation, so 0 and 2 give "Travel 1"
    // and "Soundscape Meditation (linked step) 3". Different numbers here would reveal swapped
    // arguments.
    ReportSoundscapeMeditation(&reporter, 0, 2, MeditationMoment::E_STOPPED_BEFORE_END);
    ReportSoundscapeMeditationPlayCount(&reporter, 0, 2, 4);
    ReportCreditTouched(&reporter, "Music credit clicked");
    ReportFacebookPageTouched(&reporter);
    // The flag selects the action text: true is reported as yes and false as no.
    ReportSeventhStepAnswer(&reporter, true);
    ReportSeventhStepAnswer(&reporter, false);
    // Without a reporter in the scene nothing is reported.
    ReportGuidedMeditation(nullptr, 0, 0, MeditationMoment::E_STARTED);

    const std::vector<std::string> expected{
        R"(screen-and-event screen-view {"screen":"Map Scene"})",
        R"(screen-and-event event {"category":"Travel Stone","action":"Cosmoso 6th Travel Clicked"})",
        R"(screen-and-event event {"category":"Travel 7","action":"Guided Meditation 7 : Started"})",
        R"(screen-and-event event {"category":"Travel 7","action":"Guided Meditation 7 : Play Count","value":2})",
        R"(screen-and-event event {"category":"Travel 1","action":"Soundscape Meditation (linked step) 3 : StoppedBeforeEnd"})",
        R"(screen-and-event event {"category":"Travel 1","action":"Soundscape Meditation 3 : Play Count","value":4})",
        R"(screen-and-event event {"category":"Information","action":"Music credit clicked"})",
        R"(screen-and-event event {"category":"Information","action":"Ulo Facebook page clicked"})",
        R"(screen-and-event event {"category":"7th step popup","action":"Yes clicked"})",
        R"(screen-and-event event {"category":"7th step popup","action":"No clicked"})",
    };
    // Comparing whole lists checks the order and the number as well. Ten lines for eleven calls
    // shows that the one with a null reporter added nothing.
    EXPECT_EQ(lines(), expected);
}

TEST_F(AnalyticsReportsTest, RemoteAnalyticsAndAppEvents) {
    ReportRemoteServicesReady();
    // This single call makes two reports, a log event and a current screen, so seven calls give
    // eight lines.
    ReportJournalSceneStarted();
    // The parameter of this event is called "travel_started_name", while the other travel events
    // use "travel_name". The difference is part of the expected output.
    ReportTravelStarted("Sahara");
    ReportFirstMeditationStarted("Sahara");
    ReportFirstMeditationComplete("Sahara");
    ReportTravelComplete("Sahara");
    // Sent with neither value nor parameters, so both keys are absent from its fields.
    ReportRegistrationComplete();
    const std::vector<std::string> expected{
        R"(remote-analytics login {})",
        R"(remote-analytics log-event {"name":"scene info","parameters":{"starting scene":"Travel Journal Scene"}})",
        R"(remote-analytics current-screen {"screen":"scene activité","class":"Travel Journal Scene"})",
        R"(app-events app-event {"name":"travel_started","value":1.0,"parameters":{"travel_started_name":"Sahara"}})",
        R"(app-events app-event {"name":"first_meditation_started","value":1.0,"parameters":{"travel_name":"Sahara"}})",
        R"(app-events app-event {"name":"first_meditation_complete","value":1.0,"parameters":{"travel_name":"Sahara"}})",
        R"(app-events app-event {"name":"travel_complete","value":1.0,"parameters":{"travel_name":"Sahara"}})",
        R"(app-events app-event {"name":"registration_complete"})",
    };
    EXPECT_EQ(lines(), expected);
}

// Covers the screen names that scenes pass to the reporter. Two are compared in full, and the
// count shows that all twelve calls left a report.
TEST_F(AnalyticsReportsTest, EveryScreenNameIsReportedAsWritten) {
    const char* names[] = {ScreenNames::kHeadphoneScene,          ScreenNames::kMainScene,
                           ScreenNames::kInformationScene,        ScreenNames::kMapScene,
                           ScreenNames::kMyTravelMeditationScene, ScreenNames::kMyMeditationScene,
                           ScreenNames::kUloTimerScene,           ScreenNames::kUloTimerMeditationScene,
                           ScreenNames::kActivityScene,           ScreenNames::kTravelJournalInGameScene,
                           ScreenNames::kTravelJournalScene,      ScreenNames::kDrawingLibraryScene};
    for (const char* name : names) {
        reporter.LogScreen(name);
    }
    // Must hold before the indexing below, which reaches 11, the last of the twelve.
    ASSERT_EQ(reporting->recent().size(), 12u);
    // Index 4 is the fifth name in the array above. Adding or moving a name there shifts these
    // positions.
    EXPECT_EQ(reporting->recent()[4].fields["screen"], "My Travel Meditation Scene");
    EXPECT_EQ(reporting->recent()[11].fields["screen"], "Drawing Library Scene");
}

} // namespace
} // namespace settings_test

/*
 * Follows a drawing in the sand from a stroke to its stored picture. A test plays a travel step,
 * opens the activity scene, draws, presses validation and waits for the storing to end; it then
 * looks for the PNG in the data folder, for its path in the game's records and for the request to
 * open the journal. File and record must appear together or not at all. The idle quit, which
 * stores the drawing by itself, and the spoken tutorial are checked as well.
 */
#include "engine/platform.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "journal_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace journal_test {
namespace {

namespace fs = std::filesystem;
using Activity = JournalTest;

// Slot 0 of travel 1, step 2, the pair given to playStep. The path is relative to the data folder,
// and the game's record holds it in the same form.
const char* kSlot0 = "ActivityScreenshots/travel_1/travelStep_2/activityImage_0.png";

TEST_F(Activity, ValidationStoresTheDrawingRecordsItAndOpensTheJournal) {
    playStep(1, 2);
    open("TestActivity");
    stroke({150, 400}, {400, 600}, 20);
    activity()->OnValidationBtn();
    EXPECT_TRUE(activity()->isStoring());
    activity()->OnValidationBtn(); // a second tap while storing does nothing
    waitStored();
    std::string stored;
    ASSERT_TRUE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_EQ(stored, kSlot0);
    // An empty slot 1 shows that the second tap did not store the drawing again.
    EXPECT_FALSE(game().getTravelStepActivityImagePath(1, 2, 1, stored));
    const auto picture = engine::Texture::loadFile(dataFolder() / kSlot0);
    ASSERT_TRUE(picture);
    // The tray's rectangle: 80 % of the view.
    EXPECT_NEAR(picture->width(), 540 * 0.8, 2);
    EXPECT_NEAR(picture->height(), 960 * 0.8, 2);
    // The lit sand, opaque, not the camera's background.
    const auto sand = picture->pixel(picture->width() / 4, picture->height() / 4);
    EXPECT_EQ(sand.a, 255);
    EXPECT_GT(sand.r, sand.b);
    EXPECT_TRUE(fs::exists(dataFolder() / "SavedData.json"));
    EXPECT_TRUE(harness().logged("travelStpActivityImageStep : " + std::string(kSlot0)));
    EXPECT_TRUE(harness().loggedSubstring("currentTravelStepDirectory : "));
    harness().advance(1);
    EXPECT_EQ(requestedScene(), "TravelJournalInGameScene2");
}

// Pixels whose channels differ by more than the tolerance, leaving out a margin at each side.
int differingPixels(const engine::Texture& a, const engine::Texture& b, int tolerance, int margin = 0) {
    // b must be at least as large as a, since only a's size bounds the loops. A pixel counts once
    // however many of its channels differ, and a difference equal to the tolerance does not count.
    int n = 0;
    for (int y = margin; y < a.height() - margin; ++y) {
        for (int x = margin; x < a.width() - margin; ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                         std::abs(p.b - q.b) > tolerance || std::abs(p.a - q.a) > tolerance
                     ? 1
                     : 0;
        }
    }
    return n;
}

TEST_F(Activity, TheStoredPictureIsTheFramesTrayAsDrawingItAgainWouldShowIt) {
    playStep(1, 2);
    open("TestActivity");
    // Taken before the stroke, as a control: the last check needs it to show that the comparison
    // can see a drawing at all.
    const auto untouched = activity()->GetSnapShot();
    stroke({150, 400}, {400, 600}, 20);
    // The picture the validation used to make by drawing the tray a second time.
    const auto redrawn = activity()->GetSnapShot();
    ASSERT_TRUE(untouched && redrawn);
    activity()->OnValidationBtn();
    waitStored();
    const auto stored = engine::Texture::loadFile(dataFolder() / kSlot0);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->width(), redrawn->width());
    ASSERT_EQ(stored->height(), redrawn->height());
    const int pixels = stored->width() * stored->height();
    // Only the band under the frame's inner rim may differ: it is filled with the sand beside it.
    const int rim = static_cast<int>(std::lround(std::min(stored->width(), stored->height()) * 0.025));
    // At 432 x 768 the rim is 11 pixels wide (432 * 0.025 = 10.8) and covers 25916 of 331776
    // pixels, about 8 %. Inside it fewer than 0.5 % may differ; with the rim counted the limit is
    // 10 %, enough for the whole band.
    EXPECT_LT(differingPixels(*stored, *redrawn, 3, rim), pixels / 200) << "the same picture";
    EXPECT_LT(differingPixels(*stored, *redrawn, 3), pixels / 10);
    EXPECT_GT(differingPixels(*stored, *untouched, 12), pixels / 100) << "with the stroke in it";
}

TEST_F(Activity, TheThirteenthDrawingTakesSlotZeroAgain) {
    playStep(1, 2);
    // Records paths for slots 0 to 11 without drawing anything. The drawing validated below is the
    // thirteenth: it goes to slot 0 and leaves the current id at 1, and slot 12 stays unknown.
    for (int k = 0; k < 12; ++k) {
        game().addCurrentTravelStepActivityImage(
            1, "ActivityScreenshots/travel_1/travelStep_2/activityImage_" + std::to_string(k) + ".png");
    }
    open("TestActivity");
    stroke({150, 400}, {400, 600}, 10);
    activity()->OnValidationBtn();
    waitStored();
    EXPECT_EQ(game().getCurrentTravelStepActivityImageId(1), 1);
    std::string stored;
    EXPECT_TRUE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_EQ(stored, kSlot0);
    EXPECT_FALSE(game().getTravelStepActivityImagePath(1, 2, 12, stored));
    EXPECT_TRUE(fs::exists(dataFolder() / kSlot0));
}

TEST_F(Activity, ABlockedWriteRecordsNothingAndCanBeTriedAgain) {
    playStep(1, 2);
    // A file where the step's folder should be: the folder cannot be made.
    fs::create_directories(dataFolder() / "ActivityScreenshots/travel_1");
    std::ofstream(dataFolder() / "ActivityScreenshots/travel_1/travelStep_2") << "in the way";
    open("TestActivity");
    stroke({150, 400}, {400, 600}, 10);
    activity()->OnValidationBtn();
    waitStored();
    std::string stored;
    EXPECT_FALSE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_EQ(game().getCurrentTravelStepActivityImageId(1), 0);
    EXPECT_TRUE(harness().loggedSubstring("Drawing not stored: "));
    // After a failure the button works again and a message is shown. The drawing stays too: the
    // later attempts need no new stroke.
    EXPECT_TRUE(component<engine::Button>("KeepButton")->interactable);
    EXPECT_FALSE(component<engine::Text>("Message")->text().empty());
    // After a successful store, this same second is enough to request the journal.
    harness().advance(1);
    EXPECT_NE(requestedScene(), "TravelJournalInGameScene2");

    // A write torn half way: no file and no record either.
    fs::remove(dataFolder() / "ActivityScreenshots/travel_1/travelStep_2");
    // With the obstacle removed, the failure now comes from the writer alone: it returns false,
    // and its error text must reach the log. The worker is replaced after waitStored, when no
    // storing is under way.
    activity()->setCaptureWorker(std::make_unique<services::capture::PngCaptureWorker>(
        [](const fs::path&, std::span<const std::uint8_t>, std::string& e) {
            e = "no space left on the device";
            return false;
        }));
    activity()->OnValidationBtn();
    waitStored();
    EXPECT_FALSE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_FALSE(fs::exists(dataFolder() / kSlot0));
    EXPECT_TRUE(harness().loggedSubstring("no space left on the device"));

    // And then it works.
    activity()->setCaptureWorker(std::make_unique<services::capture::PngCaptureWorker>());
    activity()->OnValidationBtn();
    waitStored();
    EXPECT_TRUE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_TRUE(fs::exists(dataFolder() / kSlot0));
}

TEST_F(Activity, TheIdleQuitKeepsTheDrawingInProgressFirst) {
    playStep(1, 2);
    open("TestActivity");
    stroke({150, 400}, {400, 600}, 10);
    // The two advances bracket the limit: still running after 305 s, quitting by 311 s, with the
    // drawing stored although validation was not pressed.
    harness().advance(305);
    EXPECT_FALSE(engine::Platform::quitRequested());
    harness().advance(6);
    EXPECT_TRUE(engine::Platform::quitRequested());
    std::string stored;
    EXPECT_TRUE(game().getTravelStepActivityImagePath(1, 2, 0, stored));
    EXPECT_TRUE(fs::exists(dataFolder() / kSlot0));
    // The quit request is static state and would otherwise still be set for the next test.
    engine::Platform::reset();
}

TEST_F(Activity, TheTutorialPlaysTheFirstTimeAStepIndexIsCompleted) {
    // Step index 0 is completed here in travel 5 and again below in travel 2; completions are
    // counted by index across travels.
    playStep(5, 0);
    open("TestActivity");
    EXPECT_EQ(posted("Play_VO_Activity_Drawing_Advice"), 1);
    EXPECT_EQ(posted("Play_AMB_Activity_Sand"), 1);
    EXPECT_TRUE(game().m_isDrawingAdvicePlayed());
    closeScene();
    EXPECT_EQ(posted("Stop_AMB_Activity_Sand"), 1);
    EXPECT_EQ(posted("Stop_VO_Activity_Drawing_Advice"), 1);
    playStep(2, 0); // the index now completed twice: no tutorial, whatever the flag
    game().set_m_isDrawingAdvicePlayed(false);
    open("TestActivity");
    // The count runs over the whole test, so 1 after the second opening means that the advice was
    // not played again.
    EXPECT_EQ(posted("Play_VO_Activity_Drawing_Advice"), 1);
}

} // namespace
} // namespace journal_test

/*
 * Opens journal scenes with a record of played steps and checks which picture lies on which book
 * page, which controls show, which voices play and how stored drawings appear. A step s owns book
 * pages 4s to 4s + 3: played pictures 2s and 2s + 1 go on pages 4s and 4s + 2, and the back
 * picture on 4s + 1. playStep() has to come before open(), because the journal takes its start
 * page and pictures from the record. The log of posted sounds spans the whole test, so counts
 * carry over from one opened scene to the next.
 */
#include "engine/render/assets.hpp"
#include "engine/ui/image.hpp"
#include "journal/activity_image.hpp"
#include "journal/notebook.hpp"
#include "journal/travel_journal_in_game_audio.hpp"
#include "journal_fixture.hpp"
#include "services/book/book_widget.hpp"

#include <fstream>
#include <iterator>

namespace journal_test {
namespace {

namespace fs = std::filesystem;
using Journal = JournalTest;

services::book::BookWidget* bookOf(JournalTest& t) {
    return t.harness().find("Book")->getComponent<services::book::BookWidget>();
}

bool active(JournalTest& t, const char* name) {
    return t.harness().find(name)->activeInHierarchy();
}

// Fills the book's pages with pictures named after their source, so tests see which page is where.
void namePictures(const fs::path& content) {
    // The pictures are blank and alike; tests tell them apart by comparing a page with what Assets
    // returns for a name.
    for (const char* folder : {"scene", "played"}) {
        fs::create_directories(content / folder);
    }
    for (int i = 0; i < 28; ++i) {
        engine::Texture::create(4, 4)->savePNG(content / "scene" / ("page_" + std::to_string(i) + ".png"));
    }
    for (int i = 0; i < 14; ++i) {
        engine::Texture::create(4, 4)->savePNG(content / "played" / ("page_" + std::to_string(i) + ".png"));
    }
    engine::Texture::create(4, 4)->savePNG(content / "played" / "back.png");
    engine::Assets::setContentFolder(content);
}

TEST_F(Journal, OnlyStepZeroPlayedOpensOnPageZeroAndKeepsTheOtherPages) {
    namePictures(content_);
    playStep(1, 0);
    open("TestInGameJournal");
    auto* book = bookOf(*this);
    EXPECT_EQ(book->currentPage(), 0);
    EXPECT_EQ(book->page(0), engine::Assets::texture("played/page_0.png"));
    EXPECT_EQ(book->page(1), engine::Assets::texture("played/back.png"));
    EXPECT_EQ(book->page(2), engine::Assets::texture("played/page_1.png"));
    // Page 4 belongs to step 1, which is not played, so the scene's own picture stays.
    EXPECT_EQ(book->page(4), engine::Assets::texture("scene/page_4.png"));
    EXPECT_EQ(book->page(26), engine::Assets::texture("scene/page_26.png"));
    EXPECT_TRUE(active(*this, "RightButton"));
    EXPECT_FALSE(active(*this, "LeftButton"));
    EXPECT_FALSE(active(*this, "ContinueButton"));
    EXPECT_FALSE(active(*this, "DoneText"));
}

TEST_F(Journal, AfterStepThreeTheSecondSpreadShowsTheBackPageOnTheLeft) {
    namePictures(content_);
    for (int s = 0; s <= 3; ++s) {
        playStep(1, s);
    }
    open("TestInGameJournal");
    auto* book = bookOf(*this);
    // Step 3 opens on its first spread, 4 * 3 = 12; its second picture, 2 * 3 + 1 = 7, lies on
    // page 14 after the turn.
    EXPECT_EQ(book->currentPage(), 12);
    component<journal::Notebook>("Notebook")->FlipRight();
    EXPECT_TRUE(book->isTurning());
    // Twenty frames stop in the middle of the turn, and the second that follows completes it.
    harness().frames(20);
    EXPECT_GT(book->turnProgress(), 0);
    harness().advance(1);
    EXPECT_EQ(book->currentPage(), 14);
    EXPECT_EQ(book->page(14), engine::Assets::texture("played/page_7.png"));
    EXPECT_EQ(book->page(13), engine::Assets::texture("played/back.png"));
    EXPECT_FALSE(active(*this, "RightButton"));
    EXPECT_TRUE(active(*this, "LeftButton"));
    EXPECT_TRUE(active(*this, "ContinueButton"));
    EXPECT_TRUE(active(*this, "DoneText"));
    // The right control is hidden: a swipe cannot turn further.
    component<journal::Notebook>("Notebook")->FlipRight();
    EXPECT_FALSE(book->isTurning());
}

TEST_F(Journal, PlayedStepsWhosePagesAreInTheAbsentFullHalfKeepTheirPageQuietly) {
    namePictures(content_);
    // The pages of steps 1 to 6 in the travel's full half, which is not on the device.
    std::ifstream in(content_ / "scenes" / "TestInGameJournal.scene.json");
    // The extra parentheses keep this from being read as a function declaration.
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 2; i < 14; ++i) {
        // The search text includes the folder, so the scene/page_ entries with the same number are
        // left alone; a text that is not found would make replace() throw.
        const std::string from = "\"played/page_" + std::to_string(i) + ".png\"";
        scene.replace(scene.find(from), from.size(),
                      "\"bundles/ulo_travel_2_full_en/journal_page_" + std::to_string(i) + ".png\"");
    }
    // 17 is the length of the old name; its first occurrence is the scene's name at the top.
    scene.replace(scene.find("TestInGameJournal"), 17, "TestHalfJournal");
    std::ofstream(content_ / "scenes" / "TestHalfJournal.scene.json") << scene;
    for (int s = 0; s <= 3; ++s) {
        playStep(1, s);
    }
    open("TestHalfJournal");
    auto* book = bookOf(*this);
    EXPECT_EQ(book->page(0), engine::Assets::texture("played/page_0.png")) << "the first half's pages show";
    // Page 5 keeps its scene picture too: the back picture is not laid down for a step whose pages
    // are absent. The start page still follows the played step.
    for (int page : {4, 5, 6, 8, 12, 13, 14}) {
        EXPECT_EQ(book->page(page), engine::Assets::texture("scene/page_" + std::to_string(page) + ".png"))
            << page;
    }
    EXPECT_EQ(book->currentPage(), 12);
    EXPECT_FALSE(harness().loggedSubstring("Cannot load the texture"));
}

TEST_F(Journal, ADragThatStopsShortFallsBack) {
    playStep(1, 0);
    open("TestJournal");
    auto* book = bookOf(*this);
    EXPECT_EQ(book->currentPage(), 0);
    EXPECT_FALSE(active(*this, "LeftButton"));
    // A short drag from the right page towards the spine, then released.
    harness().touchDown({400, 540});
    harness().frame();
    for (int i = 1; i <= 5; ++i) {
        // Five moves of 8 pixels go from 400 to 360, the point where the finger is lifted.
        harness().touchMove({400.0f - 8.0f * static_cast<float>(i), 540});
        harness().frame();
    }
    harness().touchUp({360, 540});
    harness().advance(1);
    EXPECT_EQ(book->currentPage(), 0);
    // Turns go two pages at a time, so 26 is the last stop in a book of 28 and the right control
    // goes.
    book->setCurrentPage(26);
    harness().frame();
    EXPECT_TRUE(active(*this, "LeftButton"));
    EXPECT_FALSE(active(*this, "RightButton"));
}

TEST_F(Journal, TheCongratulationPlaysOnceForTheFirstMeditationOfALength) {
    struct Case {
        core::MediatationLength length;
        int earlier; // meditations of that length completed before, in another travel
        int posted;
    };
    const Case cases[] = {
        {core::MediatationLength::E_TWENTY_MINUTES, 0, 1},
        {core::MediatationLength::E_TWENTY_MINUTES, 1, 0},
        {core::MediatationLength::E_FIFTY_MINUTES, 0, 0},
        {core::MediatationLength::E_SIX_MINUTES, 0, 1},
    };
    for (const Case& c : cases) {
        freshRecord();
        for (int i = 0; i < c.earlier; ++i) {
            game().IncTravelPlayedMeditationLength(3, c.length);
        }
        // playStep() adds the meditation that has just ended, so the count for the length is 1 in
        // the first case and 2 in the second, and of these two just the first is congratulated.
        // Fifty minutes stays silent even at a count of 1.
        playStep(1, 0, c.length);
        open("TestInGameJournal");
        // The log still holds posts from the earlier cases, so each case is measured from here.
        const int before = posted(journal::CongratsPlayEvent);
        auto* audio = component<journal::TravelJournalInGameAudio>("Voices");
        audio->OnRightPageShown();
        audio->OnRightPageShown(); // back to the second spread in the same journal
        EXPECT_EQ(posted(journal::CongratsPlayEvent) - before, c.posted) << static_cast<int>(c.length);
        closeScene();
    }
}

TEST_F(Journal, TheAdviceVoicePlaysOnceWhileAtMostOneTravelIsStarted) {
    playStep(1, 0);
    open("TestInGameJournal");
    EXPECT_EQ(posted("Play_Switch_Voyage_01_Note_Book_Activity"), 1);
    EXPECT_TRUE(game().m_isNotebookAdvicePlayed());
    closeScene();
    EXPECT_EQ(posted("Stop_Switch_Voyage_01_Note_Book_Activity"), 1);
    open("TestInGameJournal");
    EXPECT_EQ(posted("Play_Switch_Voyage_01_Note_Book_Activity"), 1);
    closeScene();
    // A new record clears the flag that the advice was played, so the silence below comes from the
    // two started travels.
    freshRecord();
    playStep(1, 0);
    playStep(2, 0);
    open("TestInGameJournal");
    EXPECT_EQ(posted("Play_Switch_Voyage_01_Note_Book_Activity"), 1) << "two travels started: no advice";
}

TEST_F(Journal, FillersShowTrustedDrawingsOnlyAndFreeThemWhenHidden) {
    // Selected by hand, because the images are added to the current travel and step.
    game().m_currentSelectedTravel = 1;
    game().m_currentSelectedStep = 0;
    const std::string good = "ActivityScreenshots/travel_1/travelStep_0/activityImage_0.png";
    fs::create_directories(dataFolder() / "ActivityScreenshots/travel_1/travelStep_0");
    engine::Texture::create(30, 50, {10, 20, 30, 255})->savePNG(dataFolder() / good);
    // The file exists, so its refusal rests on the path and not on a missing file.
    std::ofstream(content_ / "secret.png") << "not for the journal";
    game().addCurrentTravelStepActivityImage(1, good);
    game().addCurrentTravelStepActivityImage(1, (content_ / "secret.png").string()); // a hostile save file
    open("TestLibrary");
    auto* first = component<journal::ActivityImageFiller>("Filler0");
    auto* second = component<journal::ActivityImageFiller>("Filler1");
    first->Show();
    second->Show();
    harness().frame();
    ASSERT_TRUE(first->hasTexture());
    EXPECT_EQ(component<engine::RawImage>("Filler0")->texture()->width(), 30);
    EXPECT_FALSE(second->hasTexture());
    EXPECT_TRUE(harness().loggedSubstring("Drawing path ignored"));
    first->Hide();
    EXPECT_FALSE(first->hasTexture());
    // A slot without a drawing shows nothing.
    second->m_imageIndex = 5;
    second->Show();
    harness().frame();
    EXPECT_EQ(component<engine::RawImage>("Filler1")->color().a, 0);
}

} // namespace
} // namespace journal_test

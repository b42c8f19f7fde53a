/*
 * Drives the share sheet from the journal's share button and checks its text, its single opening
 * and the saving of a drawing. Share() makes a request and the sheet is showing after the next
 * frame; closing it, or the scene going, ends the share. The sheet is a singleton, so an address,
 * folder or opener set by a test is cleared again before the test ends.
 */
#include "engine/platform.hpp"
#include "engine/render/texture.hpp"
#include "journal/share_button.hpp"
#include "journal_fixture.hpp"
#include "services/share/share_sheet.hpp"

namespace journal_test {
namespace {

namespace fs = std::filesystem;
using Share = JournalTest;
using services::share::ShareSheet;

TEST_F(Share, TwoQuickTapsOpenOneSheetAndClosingFinishesTheShare) {
    playStep(1, 0);
    open("TestInGameJournal");
    auto* button = component<journal::ShareButton>("Sharer");
    button->Share();
    // Both calls fall before the next frame, when the sheet has not yet appeared to block a second
    // tap.
    button->Share();
    harness().frame();
    EXPECT_TRUE(ShareSheet::Instance().isShowing());
    EXPECT_TRUE(button->isSharing());
    EXPECT_TRUE(harness().logged("Share sheet shown"));
    ShareSheet::Instance().Copy();
    EXPECT_EQ(engine::Platform::clipboardText(),
              "I love this mindfulness app. Try it! https://ulo.example.org");
    // No drawing yet: nothing to save.
    EXPECT_FALSE(harness().find("SaveToPicturesButton")->activeSelf());
    EXPECT_FALSE(ShareSheet::Instance().SaveToPictures());
    ShareSheet::Instance().Close();
    harness().frame();
    EXPECT_FALSE(ShareSheet::Instance().isShowing());
    EXPECT_FALSE(button->isSharing());
    // The sheet going with its scene finishes the share too.
    button->Share();
    harness().frame();
    EXPECT_TRUE(ShareSheet::Instance().isShowing());
    // The button goes with the scene, so just the sheet is asked from here on.
    closeScene();
    EXPECT_FALSE(ShareSheet::Instance().isShowing());
}

TEST_F(Share, TheDeploymentsWebPageWinsOverTheScenesAddress) {
    playStep(1, 0);
    open("TestInGameJournal");
    auto* button = component<journal::ShareButton>("Sharer");
    ShareSheet::Instance().setProductAddress("https://meditation.example.net/ulo");
    button->Share();
    harness().frame();
    ASSERT_TRUE(ShareSheet::Instance().isShowing());
    EXPECT_EQ(ShareSheet::Instance().sharedText(),
              "I love this mindfulness app. Try it! https://meditation.example.net/ulo");
    ShareSheet::Instance().Close();
    harness().frame();
    // An empty address puts the scene's own one back in use and leaves nothing behind for later
    // tests.
    ShareSheet::Instance().setProductAddress({});
    // Without a web page in the settings the scene's address stands in.
    button->Share();
    harness().frame();
    EXPECT_EQ(ShareSheet::Instance().sharedText(),
              "I love this mindfulness app. Try it! https://ulo.example.org");
    ShareSheet::Instance().Close();
}

TEST_F(Share, SavesTheDrawingUnderANewNameAndOpensItsFolder) {
    playStep(1, 0);
    const std::string stored = "ActivityScreenshots/travel_1/travelStep_0/activityImage_0.png";
    fs::create_directories(dataFolder() / "ActivityScreenshots/travel_1/travelStep_0");
    engine::Texture::create(20, 30, {90, 80, 70, 255})->savePNG(dataFolder() / stored);
    // The drawing is on disk and in the record for the selected step, so the save button is shown
    // this time.
    game().addCurrentTravelStepActivityImage(1, stored);
    const fs::path pictures = engine::testing::makeTempFolder("ulo-pictures");
    // Pictures does not exist yet, so the first save has to create it.
    ShareSheet::Instance().setPicturesFolder(pictures / "Pictures");
    std::vector<fs::path> opened;
    // The opener writes to a local list, so it must be unset before the test returns.
    ShareSheet::Instance().setFolderOpener([&](const fs::path& p) {
        opened.push_back(p);
        return true;
    });
    open("TestInGameJournal");
    component<journal::ShareButton>("Sharer")->Share();
    harness().frame();
    ASSERT_TRUE(ShareSheet::Instance().isShowing());
    EXPECT_TRUE(harness().find("SaveToPicturesButton")->activeSelf());
    EXPECT_TRUE(ShareSheet::Instance().SaveToPictures());
    // A second save does not overwrite the first: the new name gets a number, starting at 2.
    EXPECT_TRUE(ShareSheet::Instance().SaveToPictures());
    EXPECT_TRUE(fs::exists(pictures / "Pictures" / "Ulo drawing.png"));
    EXPECT_TRUE(fs::exists(pictures / "Pictures" / "Ulo drawing 2.png"));
    EXPECT_TRUE(ShareSheet::Instance().OpenFolder());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], pictures / "Pictures");
    ShareSheet::Instance().Close();
    ShareSheet::Instance().setPicturesFolder({});
    ShareSheet::Instance().setFolderOpener({});
    fs::remove_all(pictures);
}

} // namespace
} // namespace journal_test

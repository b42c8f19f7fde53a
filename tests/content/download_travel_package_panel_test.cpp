// The download panel built from its template, waiting for a package's full half in front of a
// stand-in play button and a stand-in error panel.

#include "content/panels/download_travel_package_panel.hpp"
#include "engine/ui/text.hpp"
#include "panels_fixture.hpp"

using content::panels::DownloadTravelPackagePanel;

namespace content_test {
namespace {

// Drives the panel through Show and Close and lets single frames do its work: each frame it looks
// at the full half of the package shown, then updates the percentage, or hides and either presses
// a play button or opens the error panel. The launch flags on the panel decide which button is
// pressed and have to be set before the frame that finishes the wait. The fixture connects the
// panel to its error panel and to a play button that counts presses, so a test can tell a finished
// wait from a failed one.
class DownloadPanelTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        root_ = &build("DownloadTravelPackagePanel");
        panel_ = root_->getComponent<DownloadTravelPackagePanel>();
        errorPanel_ = &build("ErrorManagementPanel");
        panel_->m_errorManagementPanel = engine::Handle<engine::SceneObject>(*errorPanel_);
        auto& playObject = harness_->world().createObject("Play");
        play_ = &playObject.addComponent<CountingPlayButton>();
        core::GameManager::Instance().m_mapScenePlayButton = engine::Handle<engine::Component>(*play_);
    }

    // As the map asks for the rest of a travel before playing a later step.
    void waitForFull(const std::string& id) {
        // The download starts before Show, so the panel finds the half loading on its first frame.
        panel_->m_launchMeditationWhenReady = true;
        dlc().DownloadFullDlcData(id);
        panel_->Show(id);
    }
    std::string percentage() const { return panel_->n_loadingPercentage->text(); }
    bool shown() const { return root_->activeSelf(); }
    bool errorShown() const { return errorPanel_->activeSelf(); }

    engine::SceneObject* root_ = nullptr;
    engine::SceneObject* errorPanel_ = nullptr;
    DownloadTravelPackagePanel* panel_ = nullptr;
    CountingPlayButton* play_ = nullptr;
};

TEST_F(DownloadPanelTest, TemplateStartsHidden) {
    EXPECT_FALSE(shown());
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(panel_->m_currentdlcId, "");
}

// Show only opens the panel; the next frame finds the files and closes it. That frame also clears
// the identifier and the launch flag, so the play is pressed once and not on later frames.
TEST_F(DownloadPanelTest, APackageAlreadyHereHidesOnTheFirstFrameLoadsItsAudioAndPlays) {
    putOnDevice(kAmazon, Half::Full);
    panel_->m_launchMeditationWhenReady = true;
    panel_->Show(kAmazon);
    EXPECT_TRUE(shown());
    harness_->frame();
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel_->m_currentdlcId, "");
    EXPECT_EQ(captured(audio::CallKind::LoadBank, data(kAmazon).m_soundFullBankname), 1);
    EXPECT_EQ(play_->presses, 1);
    EXPECT_FALSE(panel_->m_launchMeditationWhenReady);
    EXPECT_FALSE(errorShown());
}

TEST_F(DownloadPanelTest, ShowsTheWholePercentThenPlaysOnceTheHalfIsHere) {
    putInBucket(kAmazon, Half::Full, 600'000);
    waitForFull(kAmazon);
    // The text stays empty until a frame has run, as Show itself writes no percentage.
    EXPECT_EQ(percentage(), "");
    // The value is set by hand to test the cut to whole percent: 37.9 gives "37%", where rounding
    // would give 38.
    data(kAmazon).m_fullDowloadProgress = 37.9f;
    harness_->frame();
    EXPECT_EQ(percentage(), "37%");
    EXPECT_TRUE(shown());
    ASSERT_TRUE(runUntil([&] { return !shown(); }));
    EXPECT_TRUE(dlc().IsDlcFullReady(kAmazon));
    EXPECT_EQ(play_->presses, 1);
    EXPECT_FALSE(errorShown());
}

// Each button has its own flag. Only m_launchTimerWhenReady is set here, so the timer button gets
// one click and the other play button none.
TEST_F(DownloadPanelTest, TheTimerPlayButtonIsClickedToo) {
    putOnDevice(kTimerSahara1, Half::Full);
    auto& buttonObject = harness_->world().createObject("TimerPlay");
    auto& button = buttonObject.addComponent<engine::Button>();
    int clicks = 0;
    button.onClick.addListener([&](const engine::Value&) { ++clicks; });
    core::GameManager::Instance().m_timerPlayBtn = engine::Handle<engine::Component>(button);
    panel_->m_launchTimerWhenReady = true;
    panel_->Show(kTimerSahara1);
    harness_->frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(play_->presses, 0);
}

TEST_F(DownloadPanelTest, AFailedDownloadOpensTheErrorPanelInsteadOfWaitingForever) {
    // Nothing in the bucket: the first fetch fails.
    waitForFull(kAmazon);
    // The limit of 10 bounds the wait, so a panel that stayed open would fail the test.
    ASSERT_TRUE(runUntil([&] { return !shown(); }, 10));
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(play_->presses, 0) << "playing would only bring the panel back";
    // The flag is dropped on failure too; left set, it could start a play on some later, unrelated
    // wait.
    EXPECT_FALSE(panel_->m_launchMeditationWhenReady);
}

TEST_F(DownloadPanelTest, LosingTheNetworkOpensTheErrorPanelWithoutPressingThePlay) {
    putInBucket(kAmazon, Half::Full, 600'000);
    waitForFull(kAmazon);
    harness_->frame();
    // The half is still loading at this point, so it is the lost network, seen on the next frame,
    // that closes the panel.
    setNetwork(false);
    harness_->frame();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(play_->presses, 0);
    EXPECT_FALSE(panel_->m_launchMeditationWhenReady);
    // The play pressed again later, still without network, shows the panel once more; nothing
    // repeats by itself.
    panel_->m_launchMeditationWhenReady = true;
    panel_->Show(kAmazon);
    harness_->frames(10);
    EXPECT_EQ(play_->presses, 0);
    EXPECT_FALSE(shown());
}

// Closing keeps the identifier, while a wait that ends by itself empties it. The clock then runs
// on to show that no late transfer leaves the audio file behind or presses the play.
TEST_F(DownloadPanelTest, ClosingStopsTheDownloadsForGoodAndDoesNotPlay) {
    putInBucket(kAmazon, Half::Full, 600'000);
    waitForFull(kAmazon);
    harness_->frame();
    panel_->Close();
    EXPECT_FALSE(shown());
    EXPECT_EQ(panel_->m_currentdlcId, kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    harness_->advance(5);
    EXPECT_EQ(play_->presses, 0);
    EXPECT_FALSE(dlc().CheckLocalFullDlcData(kAmazon));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / data(kAmazon).m_audioDataFullFilename));
    EXPECT_FALSE(errorShown());
}

TEST_F(DownloadPanelTest, APlayThatAsksForAnotherPackageKeepsThePanelShown) {
    putOnDevice(kAmazon, Half::Full);
    putInBucket(kHimalayas, Half::Full, 300'000);
    // The press calls Show again from inside the panel's own frame. The panel must therefore
    // finish hiding and clearing before it presses; doing so afterwards would wipe out the new
    // package.
    play_->onPress = [&] {
        dlc().DownloadFullDlcData(kHimalayas);
        panel_->Show(kHimalayas);
    };
    panel_->m_launchMeditationWhenReady = true;
    panel_->Show(kAmazon);
    harness_->frame();
    EXPECT_EQ(play_->presses, 1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(panel_->m_currentdlcId, kHimalayas);
}

TEST_F(DownloadPanelTest, ThePlayButtonOfAGoneSceneIsNotPressed) {
    putOnDevice(kAmazon, Half::Full);
    harness_->world().destroy(play_->object());
    // This frame lets the destruction take effect, so the panel meets a handle whose button is
    // gone. It still has to hide and drop its flag.
    harness_->frame();
    panel_->m_launchMeditationWhenReady = true;
    panel_->Show(kAmazon);
    harness_->frame();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(panel_->m_launchMeditationWhenReady);
}

} // namespace
} // namespace content_test

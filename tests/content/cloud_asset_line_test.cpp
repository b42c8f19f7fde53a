// A storage line built from its template: name, size, icons, percentage, download and delete.

#include "content/panels/cloud_asset_line.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "panels_fixture.hpp"

using content::panels::CloudAssetLine;

namespace content_test {
namespace {

// Builds a line for one package and reads back what a player would see: the size text, the cloud's
// picture and its angle.
class CloudAssetLineTest : public PanelsTest {
protected:
    // The template only gives the widgets. init() ties them to a package, so it must run before
    // anything is read from the line.
    CloudAssetLine& line(const std::string& id) {
        engine::SceneObject& made = build("CloudAssetLine");
        auto* l = made.getComponent<CloudAssetLine>();
        l->init(id);
        return *l;
    }
    static std::string sizeText(CloudAssetLine& l) { return l.m_dlcSize->text(); }
    static std::string icon(CloudAssetLine& l) {
        return l.m_cloudButton->getComponent<engine::Image>()->sprite.path;
    }
    static float rotation(CloudAssetLine& l) { return l.m_cloudButton->transform().localEulerAngles.z; }
};

// The limit and the cut differ: up to 32 characters are shown whole, while 33 become 29 plus
// "...", which is 32 again.
TEST(CloudAssetLineName, LongNamesAreCutAfter29Characters) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {std::string(32, 'a'), std::string(32, 'a')},
        {std::string(33, 'a'), std::string(29, 'a') + "..."},
        {"Singing Bowl in Tibet", "Singing Bowl in Tibet"},
        // Characters, not bytes: 33 accented letters are cut on a letter.
        {[] {
             // Each letter takes two bytes, so the name is 66 bytes long. Cutting at byte 29 would
             // keep 14 letters and half of the next.
             std::string s;
             for (int i = 0; i < 33; ++i) {
                 s += "\xC3\xA9";
             }
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 29; ++i) {
                 s += "\xC3\xA9";
             }
             return s + "...";
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CloudAssetLine::shownName(c.name), c.shown) << c.name;
    }
}

TEST_F(CloudAssetLineTest, APackageNotOnTheDeviceShowsNoSizeAndThePlainCloud) {
    CloudAssetLine& l = line(kHimalayas);
    EXPECT_EQ(l.m_dlcName->text(), data(kHimalayas).m_localizeName);
    EXPECT_EQ(sizeText(l), "0 MB");
    EXPECT_EQ(l.m_trashButton->getComponent<engine::Image>()->sprite.path, "pictures/icon_trash.png");
    // init() already set the name and the size, but the cloud's picture is checked only after a
    // frame has run.
    harness_->frame();
    EXPECT_EQ(icon(l), "pictures/icon_cloud.png");
    EXPECT_FLOAT_EQ(rotation(l), 0);
}

TEST_F(CloudAssetLineTest, DownloadSpinsAndAveragesBothHalvesThenShowsTheCheckAndTheSize) {
    // Padding makes the two halves large enough to show a size: together a little over 2.4 million
    // bytes, expected as "2 MB" at the end.
    putInBucket(kHimalayas, Half::Amorce, 1'200'000);
    putInBucket(kHimalayas, Half::Full, 1'200'000);
    CloudAssetLine& l = line(kHimalayas);
    harness_->frame();
    l.CloudButtonClicked();
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, DlcState::E_LOADING);
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, DlcState::E_LOADING);
    // The routines poll once a second: the next frame shows these values.
    data(kHimalayas).m_amorceDowloadProgress = 60;
    // The average is (60 + 41) / 2 = 50.5, shown as "50%".
    data(kHimalayas).m_fullDowloadProgress = 41;
    harness_->frame();
    EXPECT_EQ(sizeText(l), "50%");
    EXPECT_EQ(icon(l), "pictures/icon_rosace.png");
    const float first = rotation(l);
    harness_->frame();
    EXPECT_LT(rotation(l), first) << "turns clockwise";
    // One frame turns the icon by 50/60, about 0.83 degrees, which is 50 degrees a second at 60
    // frames a second.
    EXPECT_NEAR(first - rotation(l), 50.0f / 60.0f, 1e-3f);

    ASSERT_TRUE(
        runUntil([&] { return dlc().IsDlcAmorceReady(kHimalayas) && dlc().IsDlcFullReady(kHimalayas); }));
    harness_->frame();
    EXPECT_EQ(icon(l), "pictures/icon_cloud_check.png");
    // The angle must return to zero, or the check mark would stay tilted where the spinning
    // stopped.
    EXPECT_FLOAT_EQ(rotation(l), 0);
    EXPECT_EQ(sizeText(l), "2 MB");
}

TEST_F(CloudAssetLineTest, DeleteShowsNoSizeAtOnceAndThePlainCloudNextFrame) {
    putOnDevice(kHimalayas, Half::Amorce);
    putOnDevice(kHimalayas, Half::Full);
    // The files written above are tiny, so one is stretched to 3.5 million bytes to give a visible
    // size. It must already exist to be resized.
    std::filesystem::resize_file(localFolder(kHimalayas) / data(kHimalayas).m_audioDataFullFilename,
                                 3'500'000);
    CloudAssetLine& l = line(kHimalayas);
    harness_->frame();
    EXPECT_EQ(icon(l), "pictures/icon_cloud_check.png");
    EXPECT_EQ(sizeText(l), "3 MB");

    auto* trash = l.m_trashButton->getComponent<engine::Button>();
    EXPECT_TRUE(trash->interactable);
    l.TrashButtonClicked();
    // The click itself updates the text. The picture and the trash button's state follow on the
    // next frame.
    EXPECT_EQ(sizeText(l), "0 MB");
    harness_->frame();
    EXPECT_EQ(icon(l), "pictures/icon_cloud.png");
    EXPECT_FALSE(trash->interactable) << "nothing left to delete";
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, DlcState::E_NONE);
}

TEST_F(CloudAssetLineTest, FirstHalfMissingKeepsTheLookOfAPresentFullHalf) {
    putOnDevice(kHimalayas, Half::Full);
    CloudAssetLine& l = line(kHimalayas);
    // No code would choose this path, so finding it unchanged after a frame proves that this mix
    // of states sets no picture at all.
    l.m_cloudButton->getComponent<engine::Image>()->sprite.path = "pictures/whatever.png";
    harness_->frame();
    EXPECT_EQ(icon(l), "pictures/whatever.png");
}

// One half can succeed while the other fails, and the percentage must give way to the size once
// neither is loading.
TEST_F(CloudAssetLineTest, AFailedDownloadLeavesTheSizeNotAStalePercentage) {
    putInBucket(kHimalayas, Half::Amorce); // the full half is missing from the bucket
    CloudAssetLine& l = line(kHimalayas);
    l.CloudButtonClicked();
    harness_->frame();
    EXPECT_EQ(sizeText(l), "0%");
    // Waits for both routines to end: the full half falls back to E_NONE, and the amorce half may
    // end in any state but E_LOADING.
    ASSERT_TRUE(runUntil([&] {
        return data(kHimalayas).m_dlcFullState == DlcState::E_NONE &&
               data(kHimalayas).m_dlcAmorceState != DlcState::E_LOADING;
    }));
    harness_->frame();
    // The expected figure is asked of the manager, since the amorce half may have stayed on the
    // device. Its value is printed as MB without conversion.
    EXPECT_EQ(sizeText(l), std::to_string(dlc().getDlcSizeInByte(kHimalayas)) + " MB");
    EXPECT_EQ(icon(l), "pictures/icon_cloud.png");
}

TEST_F(CloudAssetLineTest, WithoutNetworkTheCloudSaysSoAndStartsNothing) {
    CloudAssetLine& l = line(kHimalayas);
    // The network goes down after the line is built, so the click itself has to notice it.
    setNetwork(false);
    l.CloudButtonClicked();
    EXPECT_EQ(sizeText(l), "Offline");
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, DlcState::E_NONE);
    // A tenth of a second past the notice's duration, after which the size comes back without
    // another click.
    harness_->advance(CloudAssetLine::OfflineNoticeSeconds + 0.1);
    EXPECT_EQ(sizeText(l), "0 MB");
}

TEST_F(CloudAssetLineTest, ButtonsClickWithTheirSound) {
    CloudAssetLine& l = line(kHimalayas);
    // Offline, the cloud button still plays its sound but starts no download that would disturb
    // the rest of the test.
    setNetwork(false);
    // The order matters for the last check: the cloud leaves "Offline" in the text and the trash
    // then replaces it with "0 MB".
    for (engine::SceneObject* button : {l.m_cloudButton.get(), l.m_trashButton.get()}) {
        // Cleared on each pass, so the count of 1 belongs to this button alone.
        audio_->clearCaptureLog();
        button->getComponent<engine::Button>()->Click();
        EXPECT_EQ(captured(audio::CallKind::Post, "Play_SFX_ULO_Click"), 1) << button->name();
    }
    EXPECT_EQ(sizeText(l), "0 MB") << "the trash ran after the cloud";
}

} // namespace
} // namespace content_test

// Stopping one package's downloads, whichever was started last, and deleting a package while it
// downloads.

#include "content_fixture.hpp"
#include "engine/log.hpp"

namespace content_test {
namespace {

class PackageStopTest : public PackageTest {
protected:
    std::size_t filesIn(const std::string& id) const {
        std::error_code ec;
        if (!std::filesystem::exists(localFolder(id), ec)) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(localFolder(id)), {}));
    }
};

TEST_F(PackageStopTest, DeleteWhileDownloadingWritesNothingAfterIt) {
    putInBucket(kAmazon, Half::Amorce, 400'000);
    putInBucket(kAmazon, Half::Full, 400'000);
    dlc().DownloadAmorceDlcData(kAmazon);
    dlc().DownloadFullDlcData(kAmazon);
    // Once the first files are in, the rest is still to come.
    ASSERT_TRUE(runUntil([&] { return filesIn(kAmazon) >= 1; }));
    dlc().DeleteDlcData(kAmazon);
    EXPECT_EQ(filesIn(kAmazon), 0u);
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    EXPECT_FALSE(dlc().IsSomethingDownloading());
    harness_->advance(6);
    EXPECT_EQ(filesIn(kAmazon), 0u) << "a stopped routine wrote after the delete";
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    EXPECT_EQ(dlc().getDlcSizeInByte(kAmazon), 0);
}

TEST_F(PackageStopTest, DeleteWithAFileInFlightKeepsNoFile) {
    putInBucket(kAmazon, Half::Full);
    dlc().DownloadFullDlcData(kAmazon);
    // The bundle's request is in flight: its file would go in place at the next dispatch.
    dlc().DeleteDlcData(kAmazon);
    harness_->advance(4);
    EXPECT_EQ(filesIn(kAmazon), 0u);
}

TEST_F(PackageStopTest, StoppingAnOlderPackageLeavesTheNewerOneDownloading) {
    putInBucket(kAmazon, Half::Full, 300'000);
    putInBucket(kHimalayas, Half::Full, 300'000);
    dlc().DownloadFullDlcData(kAmazon);
    dlc().DownloadFullDlcData(kHimalayas); // the manager's own handle now names this one
    harness_->frame();
    dlc().StopDlcDownloads(kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, DlcState::E_LOADING);
    ASSERT_TRUE(runUntil([&] { return dlc().IsDlcFullReady(kHimalayas); }));
    EXPECT_FALSE(dlc().CheckLocalFullDlcData(kAmazon));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / data(kAmazon).m_audioDataFullFilename));
}

TEST_F(PackageStopTest, StoppingLeavesHalvesAlreadyHereAlone) {
    putOnDevice(kAmazon, Half::Amorce);
    ASSERT_TRUE(dlc().CheckLocalAmorceDlcData(kAmazon));
    putInBucket(kAmazon, Half::Full, 300'000);
    dlc().DownloadFullDlcData(kAmazon);
    dlc().StopDlcDownloads(kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_READY);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    dlc().StopDlcDownloads(kHimalayas); // never started: nothing happens
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, DlcState::E_NONE);
}

} // namespace
} // namespace content_test

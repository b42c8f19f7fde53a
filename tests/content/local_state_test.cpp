// Local checks, readiness queries, size on the device, deletion and the waiters.

#include "content/dlc_waiters.hpp"
#include "content_fixture.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"

#include <fstream>

using namespace content;

namespace content_test {
namespace {

using engine::Log;

// Checks what the manager concludes from the files on the device, with nearly every test running
// without a transfer. Files are placed in a package's local folder, a check or query is made, and
// the state in the package's record is compared with the answer. A half is ready when its files
// are there and its bundle opens; losing that state does not remove files, while deletion and a
// refused bundle do.
class LocalStateTest : public PackageTest {};

TEST_F(LocalStateTest, PresentFirstHalfIsMarkedReadyWithoutADownload) {
    putOnDevice(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    EXPECT_TRUE(dlc().IsDlcAmorceReady(kAmazon));
    EXPECT_NE(data(kAmazon).m_amorceAssetBundle, nullptr);
    EXPECT_FALSE(Log::contains("Start AsyncDlcAmorceDownload"));
    EXPECT_TRUE(harness_->scenes().hasScene("MapScene5"));
}

// Every round puts the complete set back before removing one file, so exactly one is missing each
// time.
TEST_F(LocalStateTest, EachMissingFileMakesTheCheckFail) {
    for (const char* missing :
         {"ulo_travel_5_amorce_en", "ulo_travel_5_amorce_en.manifest", "ULO_TRAVEL_5_AMORCE_EN.pck"}) {
        putOnDevice(kAmazon, Half::Amorce);
        std::filesystem::remove(localFolder(kAmazon) / missing);
        EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kAmazon)) << missing;
        EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE) << missing;
    }
    EXPECT_FALSE(dlc().CheckLocalFullDlcData(kHimalayas)); // no folder at all
}

// A failed check normally leaves E_NONE, but it must not overwrite E_LOADING: the running routine
// would take that for a reset and end early.
TEST_F(LocalStateTest, FailedCheckLeavesARunningDownloadLoading) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kAmazon));
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_LOADING);
}

// The halves are checked separately: audio for the full half makes that half ready and says
// nothing about the first one.
TEST_F(LocalStateTest, TimerPackageNeedsOnlyItsAudioFile) {
    putOnDevice(kTimerSahara1, Half::Full);
    EXPECT_TRUE(dlc().CheckLocalFullDlcData(kTimerSahara1));
    EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kTimerSahara1));
}

// The file is present but cannot be opened. Removing it matters, because a download skips files it
// finds on the device and would otherwise keep the bad one.
TEST_F(LocalStateTest, RefusedBundleIsNotReadyAndIsRemovedSoItIsFetchedAgain) {
    putOnDevice(kAmazon, Half::Amorce);
    std::ofstream(localFolder(kAmazon) / "ulo_travel_5_amorce_en", std::ios::trunc) << "not an archive";
    EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kAmazon));
    EXPECT_TRUE(Log::containsSubstring("Asset bundle refused: "));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_amorce_en"));
}

TEST_F(LocalStateTest, ReadinessQueriesOfUnknownIdentifiers) {
    EXPECT_FALSE(dlc().IsDlcAmorceReady(""));
    EXPECT_TRUE(Log::contains("Unknown Dlc id..."));
    Log::clear();
    EXPECT_FALSE(dlc().IsDlcFullReady("x"));
    EXPECT_FALSE(dlc().HasAmorceFailed("x"));
    EXPECT_FALSE(dlc().HasFullFailed("x"));
    // One line for each of the three queries since the log was cleared, so an unknown identifier
    // is reported and answered with false, not counted as failed.
    EXPECT_EQ(Log::count("Unknown Dlc id..."), 3u);
    EXPECT_EQ(dlc().getAmorceDlcState("x"), DlcState::E_NONE);
    EXPECT_EQ(dlc().getFullDlcState("x"), DlcState::E_NONE);
    EXPECT_EQ(dlc().getDlcSizeInByte("x"), 0);
    // Nothing is compared after these two calls; they only have to return for an identifier that
    // has no record.
    dlc().DeleteDlcData("x");
    dlc().ResetDlcAmorceDataState("x");
}

// The result is in millions of bytes, cut down, despite the method's name: 999,999 + 1,000,000 =
// 1,999,999 gives 1. Counting the unrelated file would give 6,999,999 and so 6.
TEST_F(LocalStateTest, SizeInWholeMegabytes) {
    EXPECT_EQ(dlc().getDlcSizeInByte(kAmazon), 0);
    std::filesystem::create_directories(localFolder(kAmazon));
    ASSERT_TRUE(
        engine::writeFileAtomically(localFolder(kAmazon) / "ulo_travel_5_full_en", std::string(999999, 'a')));
    ASSERT_TRUE(engine::writeFileAtomically(localFolder(kAmazon) / "ULO_TRAVEL_5_AMORCE_EN.pck",
                                            std::string(1000000, 'b')));
    ASSERT_TRUE(
        engine::writeFileAtomically(localFolder(kAmazon) / "unrelated.bin", std::string(5000000, 'c')));
    EXPECT_EQ(dlc().getDlcSizeInByte(kAmazon), 1); // 1,999,999 bytes of package files
}

TEST_F(LocalStateTest, DeleteRemovesTheFilesUnloadsTheBundlesAndKeepsTheFolder) {
    putOnDevice(kAmazon, Half::Amorce);
    putOnDevice(kAmazon, Half::Full);
    ASSERT_TRUE(dlc().CheckLocalAmorceDlcData(kAmazon));
    ASSERT_TRUE(dlc().CheckLocalFullDlcData(kAmazon));
    // A weak pointer does not keep the bundle alive, so its expiry shows that deletion released
    // the last owner and not just the record's own pointer.
    std::weak_ptr<engine::AssetBundle> bundle = data(kAmazon).m_amorceAssetBundle;
    dlc().DeleteDlcData(kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    EXPECT_EQ(data(kAmazon).m_amorceAssetBundle, nullptr);
    EXPECT_TRUE(bundle.expired());
    EXPECT_FALSE(harness_->scenes().hasScene("MapScene5"));
    EXPECT_TRUE(std::filesystem::is_directory(localFolder(kAmazon)));
    EXPECT_TRUE(std::filesystem::is_empty(localFolder(kAmazon)));
    EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kAmazon));
}

TEST_F(LocalStateTest, ResetAndStopOfAReadyHalf) {
    putOnDevice(kAmazon, Half::Amorce);
    putOnDevice(kAmazon, Half::Full);
    ASSERT_TRUE(dlc().CheckLocalAmorceDlcData(kAmazon));
    ASSERT_TRUE(dlc().CheckLocalFullDlcData(kAmazon));
    dlc().ResetDlcFullDataState(kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    // No download has run, so the identifier is set by hand. With no routine to name a package,
    // the stop falls back on this field.
    dlc().m_currentlyDownloadedDlcId = kAmazon;
    dlc().StopAmorceDataDownload(); // no routine: only the state
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    // Reset and stop changed only the state; the files are still there, so a new check makes the
    // half ready again.
    EXPECT_TRUE(dlc().CheckLocalAmorceDlcData(kAmazon)); // found again
}

// The states are written directly to show the three answers: E_NONE waits and counts as failed,
// E_LOADING waits without failure, E_READY ends the wait. Each waiter follows its own half, so the
// full one still waits when the first is ready.
TEST_F(LocalStateTest, WaitersFollowTheHalfState) {
    WaitForDLCAmorceDataReady amorce(kAmazon);
    WaitForDLCFullDataReady full(kAmazon);
    EXPECT_EQ(amorce.m_dlcId, kAmazon);
    EXPECT_TRUE(amorce.keepWaiting());
    EXPECT_TRUE(amorce.hasFailed());
    data(kAmazon).m_dlcAmorceState = DlcState::E_LOADING;
    EXPECT_TRUE(amorce.keepWaiting());
    EXPECT_FALSE(amorce.hasFailed());
    data(kAmazon).m_dlcAmorceState = DlcState::E_READY;
    EXPECT_FALSE(amorce.keepWaiting());
    EXPECT_TRUE(full.keepWaiting());
    data(kAmazon).m_dlcFullState = DlcState::E_READY;
    EXPECT_FALSE(full.keepWaiting());
    EXPECT_FALSE(full.hasFailed());
}

} // namespace
} // namespace content_test

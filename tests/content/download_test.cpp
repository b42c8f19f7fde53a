// Both download routines through the storage client from a file:// bucket on the virtual clock:
// log lines, progress bases, stop, reset while running, failures and the stall time-out.

#include "audio/content_writer.hpp"
#include "content/dlc_waiters.hpp"
#include "content_fixture.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "services/storage/dispatcher.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace content;

namespace content_test {
namespace {

using engine::Log;

// Runs one half of a package at a time, and in one test two at once, through the manager returned
// by dlc(). A test first puts files in the bucket folder or on the device, then starts a half; the
// call does its first steps at once, and runUntil or harness_->advance drives the rest. Results
// are read in three places that must agree: the package's record from data(), the exact log lines,
// and the files in localFolder. The log collects across calls, so a test that counts lines of a
// second run clears it first.
class DownloadTest : public PackageTest {};

// The files are fetched one after another: bundle, manifest, audio package. Each starts from a
// fixed progress base, a third further on: 0, 33.33, 66.66. The clock has not moved before the
// first checks, so the first start and poll lines must come from the call itself.
TEST_F(DownloadTest, FirstHalfFetchesItsThreeFilesWithItsLogLinesAndProgressBases) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    // The routine runs at once until its first poll.
    EXPECT_TRUE(Log::contains("Start AsyncDlcAmorceDownload"));
    EXPECT_TRUE(Log::contains("Start downloading : ulo_travel_5_amorce_en"));
    EXPECT_TRUE(Log::contains("Still downloading : ulo_travel_5_amorce_en"));
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_LOADING);
    EXPECT_EQ(dlc().m_currentlyDownloadedDlcId, kAmazon);
    EXPECT_TRUE(dlc().IsSomethingDownloading());
    EXPECT_FLOAT_EQ(data(kAmazon).m_amorceDowloadProgress, 0.0f);

    ASSERT_TRUE(
        runUntil([] { return Log::contains("Start downloading : ulo_travel_5_amorce_en.manifest"); }));
    EXPECT_TRUE(Log::contains("Still downloading : ulo_travel_5_amorce_en.manifest"));
    EXPECT_FLOAT_EQ(data(kAmazon).m_amorceDowloadProgress, 33.33f);

    // The spelling "Sill" belongs to the line this half logs for its audio file; the full half
    // logs "Still" there. The two strings differ on purpose in these tests and must not be made
    // alike here.
    ASSERT_TRUE(runUntil([] { return Log::contains("Sill downloading : ULO_TRAVEL_5_AMORCE_EN.pck"); }));
    EXPECT_FALSE(Log::containsSubstring("Start downloading : ULO_TRAVEL_5_AMORCE_EN.pck"))
        << "audio packages have no start line";
    EXPECT_FLOAT_EQ(data(kAmazon).m_amorceDowloadProgress, 66.66f);

    // Waits for the state and not for a progress value, because progress stays below 100 even when
    // the half is ready.
    ASSERT_TRUE(runUntil([&] { return data(kAmazon).m_dlcAmorceState == DlcState::E_READY; }));
    EXPECT_TRUE(Log::contains("End AsyncDlcAmorceDownload"));
    EXPECT_LT(data(kAmazon).m_amorceDowloadProgress, 100.0f); // the last polled value
    // The handle of the running routine is cleared at the end, so a null handle goes together with
    // a finished download.
    EXPECT_TRUE(dlc().m_amorceDataDownloadParentCalled.isNull());
    ASSERT_NE(data(kAmazon).m_amorceAssetBundle, nullptr);
    // Ready means more than files on disk: the bundle is open, its scene can be found by name, and
    // the sound bank was loaded exactly once.
    EXPECT_TRUE(harness_->scenes().hasScene("MapScene5"));
    EXPECT_EQ(captured(audio::CallKind::LoadBank, "SoundBank_Ulo_Voyage_05_Amorce"), 1);
    for (const char* f :
         {"ulo_travel_5_amorce_en", "ulo_travel_5_amorce_en.manifest", "ULO_TRAVEL_5_AMORCE_EN.pck"}) {
        EXPECT_TRUE(std::filesystem::exists(localFolder(kAmazon) / f)) << f;
    }
    // Nothing but the three files: no temporary names left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(localFolder(kAmazon)), {}), 3);
    // The object that hosts the routine stays after the routine has ended, ready for the next
    // download.
    EXPECT_NE(harness_->find("CoroutineLoader"), nullptr);
}

// The download is still running when the scene is cleared. Its host object is persistent, so the
// routine goes on to the end, and the same pointer afterwards shows that no second host was made.
TEST_F(DownloadTest, RoutineHostSurvivesSceneChangesAndIsReused) {
    putInBucket(kTimerSahara1, Half::Amorce);
    dlc().DownloadAmorceDlcData(kTimerSahara1);
    engine::SceneObject* host = harness_->find("CoroutineLoader");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isPersistent());
    harness_->world().clearScene();
    ASSERT_TRUE(runUntil([&] { return dlc().IsDlcAmorceReady(kTimerSahara1); }));
    EXPECT_EQ(harness_->find("CoroutineLoader"), host);
}

// With two of the three files on the device, the routine passes over them without a start line and
// begins at the third, so progress stands at 2 x 33.33 = 66.66 straight after the call.
TEST_F(DownloadTest, FullHalfSkipsFilesOnTheDeviceAndLoadsItsAudio) {
    putInBucket(kAmazon, Half::Full);
    putOnDevice(kAmazon, Half::Full);
    // One file has to be absent, otherwise the local check at the start would succeed and no
    // routine would run.
    std::filesystem::remove(localFolder(kAmazon) / "ULO_TRAVEL_5_FULL_EN.pck");
    dlc().DownloadFullDlcData(kAmazon);
    EXPECT_TRUE(Log::contains("Start AsyncDlcFullDownload"));
    EXPECT_FALSE(Log::contains("Start downloading : ulo_travel_5_full_en"));
    EXPECT_FALSE(Log::containsSubstring("Start downloading : ULO_TRAVEL_5_FULL_EN.pck"))
        << "audio packages have no start line";
    EXPECT_TRUE(Log::contains("Still downloading : ULO_TRAVEL_5_FULL_EN.pck"));
    EXPECT_FLOAT_EQ(data(kAmazon).m_fullDowloadProgress, 66.66f);
    ASSERT_TRUE(runUntil([&] { return dlc().IsDlcFullReady(kAmazon); }));
    EXPECT_TRUE(Log::contains("End AsyncDlcFullDownload"));
    EXPECT_NE(data(kAmazon).m_fullAssetBundle, nullptr);
    EXPECT_EQ(captured(audio::CallKind::LoadBank, "SoundBank_Ulo_Voyage_05_Full"), 1);
}

// In this half the start line of the manifest carries the bundle's name, without the extension.
// The same line is therefore expected twice, once for the bundle and once for the manifest,
// although the file on disk keeps its full name.
TEST_F(DownloadTest, FullHalfManifestLinesGiveTheBundleName) {
    putInBucket(kAmazon, Half::Full);
    dlc().DownloadFullDlcData(kAmazon);
    ASSERT_TRUE(runUntil([&] { return dlc().IsDlcFullReady(kAmazon); }));
    EXPECT_EQ(Log::count("Start downloading : ulo_travel_5_full_en"), 2u);
    EXPECT_FALSE(Log::containsSubstring("ulo_travel_5_full_en.manifest"));
    EXPECT_TRUE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_full_en.manifest"));
}

TEST_F(DownloadTest, FullHalfWithEverythingPresentButNotCheckedEndsWithoutLoadingAudio) {
    // The check at the start succeeds, so nothing is started at all.
    putOnDevice(kAmazon, Half::Full);
    // The half is ready on return, with no frame run. This path opens no sound bank, so a caller
    // that needs the audio has to load it itself, as the download panel does.
    dlc().DownloadFullDlcData(kAmazon);
    EXPECT_TRUE(dlc().IsDlcFullReady(kAmazon));
    EXPECT_FALSE(Log::contains("Start AsyncDlcFullDownload"));
    EXPECT_EQ(capturedKind(audio::CallKind::LoadBank), 0);
}

// The bundle arrives first and the second file fails, so the failure comes in the middle of a half
// that had already made progress.
TEST_F(DownloadTest, MissingObjectFailsTheHalfWithItsLogLine) {
    putInBucket(kAmazon, Half::Amorce);
    std::filesystem::remove(bucketFolder(kAmazon) / "ulo_travel_5_amorce_en.manifest");
    dlc().DownloadAmorceDlcData(kAmazon);
    WaitForDLCAmorceDataReady wait(kAmazon);
    ASSERT_TRUE(runUntil([&] { return dlc().HasAmorceFailed(kAmazon); }));
    EXPECT_TRUE(Log::contains("Failed downloading : ulo_travel_5_amorce_en.manifest"));
    // Progress falls back to zero on failure, although the bundle had already brought it to the
    // second base.
    EXPECT_EQ(data(kAmazon).m_amorceDowloadProgress, 0.0f);
    // A failed half keeps its waiter waiting. Code that loops on keepWaiting alone would not end,
    // so it must ask hasFailed as well.
    EXPECT_TRUE(wait.keepWaiting());
    EXPECT_TRUE(wait.hasFailed());
    // The routine's closing line may come some frames after the state shows the failure, so the
    // clock moves on before the log is read.
    harness_->advance(2);
    EXPECT_TRUE(Log::contains("AsyncDlcAmorceDownload stopped before the end"));
    EXPECT_FALSE(Log::contains("End AsyncDlcAmorceDownload"));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_amorce_en.manifest"));
}

TEST_F(DownloadTest, ReadsThatCannotBeIssuedLogTheirErrorKind) {
    struct Case {
        std::string endpoint;
        bool detachDispatcher;
        std::string line;
    };
    // The first two endpoints are turned down for their address and share one wording. The third
    // is a valid folder but has no dispatcher to serve it, which gives the other wording. The {0}
    // is expected literally in the log.
    const Case cases[] = {
        {"ftp://127.0.0.1/bucket", false,
         "Error encountered ***. Message:'{0}' when writing an object : the storage endpoint must be https, "
         "a "
         "loopback http address or a file:// folder"},
        {"http://example.com", false,
         "Error encountered ***. Message:'{0}' when writing an object : plain http is only allowed to this "
         "machine; "
         "use https"},
        {"file://" + bucket_.string(), true,
         "Unknown encountered on server. Message:'{0}' when writing an object :The storage client has no "
         "per-frame "
         "dispatcher attached"},
    };
    for (const auto& c : cases) {
        Log::clear();
        useEndpoint(c.endpoint);
        if (c.detachDispatcher) {
            services::storage::Dispatcher::detach();
        }
        // Each case begins from a reset half, because a half left at E_LOADING by the case before
        // would not be started again.
        dlc().ResetDlcAmorceDataState(kTimerSahara1);
        dlc().DownloadAmorceDlcData(kTimerSahara1);
        // No frame is run between the call and these checks: a read that cannot be issued is
        // logged, and the state set back, before the call returns.
        EXPECT_TRUE(Log::contains(c.line)) << c.endpoint;
        EXPECT_EQ(data(kTimerSahara1).m_dlcAmorceState, DlcState::E_NONE) << c.endpoint;
    }
}

// The state changes inside the stop call, while the request is checked after the clock has moved.
// A stopped half is at E_NONE, and that counts as failed for anyone who waits on it.
TEST_F(DownloadTest, StopEndsTheRoutineAndCancelsItsRequest) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    // Makes sure a request is really under way; without it the later count of zero would prove
    // nothing.
    ASSERT_EQ(services::storage::Dispatcher::current()->activeCount(), 1u);
    dlc().StopAmorceDataDownload();
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    harness_->advance(3);
    EXPECT_EQ(services::storage::Dispatcher::current()->activeCount(), 0u);
    EXPECT_FALSE(Log::contains("Start downloading : ulo_travel_5_amorce_en.manifest"));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_amorce_en"));
    EXPECT_TRUE(dlc().HasAmorceFailed(kAmazon));
}

// The pause is in real time, since the virtual clock does not drive the transfer thread. By the
// stop the file can already have its final name, so stopping has to remove a finished file as well
// as end an unfinished one.
TEST_F(DownloadTest, StopAfterTheTransferThreadFinishedTheFileStillKeepsNoFile) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    // The transfer thread writes and renames the file before the main thread hears of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dlc().StopAmorceDataDownload();
    harness_->advance(3);
    EXPECT_FALSE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_amorce_en"));
    EXPECT_TRUE(dlc().HasAmorceFailed(kAmazon));
}

// The stop comes during the third file, when the bundle and manifest are complete. Those two stay
// on the device and spare the next download from fetching them again.
TEST_F(DownloadTest, StopOfTheFullHalfKeepsWrittenFilesAndTheNextDownloadResumes) {
    putInBucket(kAmazon, Half::Full);
    dlc().DownloadFullDlcData(kAmazon);
    ASSERT_TRUE(runUntil([] { return Log::contains("Still downloading : ULO_TRAVEL_5_FULL_EN.pck"); }));
    dlc().StopFullDataDownload();
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE);
    EXPECT_TRUE(std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_full_en"));
    // A file bucket answers within the frame, so the audio may be written already; the resumed
    // download must fetch only what is missing.
    std::filesystem::remove(localFolder(kAmazon) / "ULO_TRAVEL_5_FULL_EN.pck");
    // The lines of the first run must go, or the count of zero below would include them.
    Log::clear();
    dlc().DownloadFullDlcData(kAmazon);
    ASSERT_TRUE(runUntil([&] { return dlc().IsDlcFullReady(kAmazon); }));
    // Zero covers both kept files, because the manifest's start line also carries the bundle's
    // name.
    EXPECT_EQ(Log::count("Start downloading : ulo_travel_5_full_en"), 0u);
    EXPECT_TRUE(Log::contains("Still downloading : ULO_TRAVEL_5_FULL_EN.pck"));
}

// A reset does not cancel the request, unlike a stop. The file being fetched is completed and
// kept; the routine then sees the changed state and ends before it asks for the manifest.
TEST_F(DownloadTest, ResetWhileRunningEndsAfterTheCurrentFile) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    dlc().ResetDlcAmorceDataState(kAmazon);
    EXPECT_TRUE(dlc().HasAmorceFailed(kAmazon));
    harness_->advance(3);
    EXPECT_TRUE(Log::contains("AsyncDlcAmorceDownload stopped before the end"));
    EXPECT_FALSE(Log::contains("Start downloading : ulo_travel_5_amorce_en.manifest"));
    EXPECT_TRUE(
        std::filesystem::exists(localFolder(kAmazon) / "ulo_travel_5_amorce_en")); // its fetch finished
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_EQ(data(kAmazon).m_amorceDowloadProgress, 0.0f); // ResetInfo
}

// A half at E_LOADING ignores a second start, so there is one start line and one active request
// instead of two routines writing the same files.
TEST_F(DownloadTest, AlreadyLoadingHalfIsNotStartedTwice) {
    putInBucket(kAmazon, Half::Amorce);
    dlc().DownloadAmorceDlcData(kAmazon);
    dlc().DownloadAmorceDlcData(kAmazon);
    EXPECT_EQ(Log::count("Start AsyncDlcAmorceDownload"), 1u);
    EXPECT_EQ(services::storage::Dispatcher::current()->activeCount(), 1u);
}

TEST_F(DownloadTest, DownloadWithoutProgressIsAbandonedAfterTheStallTimeOut) {
    // A loopback server that accepts connections and never answers.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero here, so the system picks a free one at bind; getsockname reads it back
    // for the endpoint address.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening is enough: the system completes connections from the backlog although accept is
    // not called, so the client connects and then waits for an answer.
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    useEndpoint("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    // The limit is five seconds. After three the half is still loading with the stall timer at two
    // or more; four further seconds make seven, past the limit, and the download is given up.
    dlc().m_dlcStallTimeOutInSec = 5;

    dlc().DownloadAmorceDlcData(kTimerSahara1);
    harness_->advance(3);
    EXPECT_EQ(data(kTimerSahara1).m_dlcAmorceState, DlcState::E_LOADING);
    EXPECT_GE(data(kTimerSahara1).m_amorceDowloadStallTimer, 2.0f);
    harness_->advance(4);
    EXPECT_TRUE(Log::contains(
        "Download abandoned, fewer than 1024 bytes a second over 5 s : ULO_TRAVEL_2_TIMER_01_AMORCE.pck"));
    EXPECT_EQ(data(kTimerSahara1).m_dlcAmorceState, DlcState::E_NONE);
    // Giving up also releases the request, so no transfer stays active behind a half marked as not
    // loading.
    EXPECT_EQ(services::storage::Dispatcher::current()->activeCount(), 0u);
    EXPECT_TRUE(WaitForDLCAmorceDataReady(kTimerSahara1).hasFailed());
    close(fd);
}

// The network test comes before the look at the device: without a network the call leaves the
// state at E_NONE even though all the files are present. An offline caller has to use
// CheckLocalAmorceDlcData, which needs no network.
TEST_F(DownloadTest, NoNetworkStartsNothingButTheLocalCheckStillWorks) {
    putOnDevice(kAmazon, Half::Amorce);
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    dlc().DownloadAmorceDlcData(kAmazon);
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_NONE);
    EXPECT_FALSE(Log::contains("Start AsyncDlcAmorceDownload"));
    EXPECT_TRUE(dlc().CheckLocalAmorceDlcData(kAmazon));
    EXPECT_TRUE(dlc().IsDlcAmorceReady(kAmazon));
}

// The two halves have separate routines, so a full half of one package and a first half of another
// can run together. The stop must act on the package its routine belongs to and not on
// m_currentlyDownloadedDlcId, which names the latest start.
TEST_F(DownloadTest, StopResetsThePackageWhoseRoutineItStopped) {
    putInBucket(kAmazon, Half::Full);
    putInBucket(kHimalayas, Half::Amorce);
    dlc().DownloadFullDlcData(kAmazon);
    dlc().DownloadAmorceDlcData(kHimalayas); // now the package that started a download last
    ASSERT_EQ(dlc().m_currentlyDownloadedDlcId, kHimalayas);
    dlc().StopFullDataDownload();
    EXPECT_EQ(data(kAmazon).m_dlcFullState, DlcState::E_NONE) << "the stopped package is not left loading";
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, DlcState::E_NONE);
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, DlcState::E_LOADING) << "the other download goes on";

    dlc().DownloadFullDlcData(kAmazon);
    // The log was not cleared, so two means the first start plus this one.
    EXPECT_EQ(Log::count("Start AsyncDlcFullDownload"), 2u) << "and the stopped one can start again";
    ASSERT_TRUE(
        runUntil([&] { return dlc().IsDlcFullReady(kAmazon) && dlc().IsDlcAmorceReady(kHimalayas); }));
}

TEST_F(DownloadTest, AudioPackageThatDoesNotLoadFailsTheHalfAndIsFetchedAgain) {
    const std::string package = "ULO_TRAVEL_2_TIMER_01_AMORCE.pck";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A well-formed package that lacks the expected bank: it gets past the archive check, so the
    // failure has to come from loading the bank.
    audio::PackageWriter withoutBank;
    withoutBank.add("media/other.ogg", "not the bank");
    std::string noBank;
    {
        const auto scratch = bucket_ / "scratch.pck";
        std::string error;
        ASSERT_TRUE(withoutBank.write(scratch, error)) << error;
        noBank = *engine::readWholeFile(scratch);
    }
    const std::vector<Case> cases = {{"not an archive", "PK\x03\x04 not really a package"},
                                     {"no bank inside", noBank}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Manager, local folder, bank and log are cleared for each case. A bank still loaded from
        // the first case would make the last check of the second pass without a download.
        DLCManager::ResetForTests();
        dlc().init();
        useEndpoint("file://" + bucket_.string());
        std::filesystem::remove_all(localFolder(kTimerSahara1));
        audio_->unloadBank("SoundBank_Ulo_Voyage_02_Timer_01_Amorce");
        Log::clear();
        putInBucket(kTimerSahara1, Half::Amorce);
        // Replaces only the audio package, after the good set is in place, so the bundle and
        // manifest arrive normally and the half fails at its last file.
        ASSERT_TRUE(engine::writeFileAtomically(bucketFolder(kTimerSahara1) / package, c.bytes));

        dlc().DownloadAmorceDlcData(kTimerSahara1);
        // Waits for the end of the routine instead of for readiness, which this half must not
        // reach.
        ASSERT_TRUE(runUntil([&] { return !dlc().IsSomethingDownloading(); }));
        EXPECT_TRUE(dlc().HasAmorceFailed(kTimerSahara1)) << "not reported as ready";
        EXPECT_FALSE(Log::contains("End AsyncDlcAmorceDownload"));
        EXPECT_TRUE(Log::contains("AsyncDlcAmorceDownload stopped before the end"));
        EXPECT_TRUE(Log::containsSubstring(package +
                                           " or its bank SoundBank_Ulo_Voyage_02_Timer_01_Amorce does "
                                           "not load; the file is removed"));
        EXPECT_FALSE(std::filesystem::exists(localFolder(kTimerSahara1) / package)) << "the bad file is gone";
        EXPECT_FALSE(dlc().CheckLocalAmorceDlcData(kTimerSahara1));

        // Mended on the server: the next download fetches it again and the half is ready.
        putInBucket(kTimerSahara1, Half::Amorce);
        // No reset is needed after a failure. With the bad file removed the local check fails, and
        // a new start fetches it again.
        dlc().DownloadAmorceDlcData(kTimerSahara1);
        ASSERT_TRUE(runUntil([&] { return dlc().IsDlcAmorceReady(kTimerSahara1); }));
        EXPECT_TRUE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_02_Timer_01_Amorce"));
    }
}

} // namespace
} // namespace content_test

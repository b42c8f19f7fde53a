// Downloads from a real nginx on a loopback port serving a bucket folder: progress seen over several
// polls, a missing object, a refused connection, the network-off override and a server that stops
// in the middle of a transfer; a trickle, and a server that announces no size.

#include "../servers/nginx_server.hpp"
#include "content_fixture.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "services/storage/dispatcher.hpp"

#include <set>

namespace content_test {
namespace {

using engine::Log;

// Holds the server for the life of one test. The base TearDown runs while the server is still up,
// and the process goes when the fixture object is destroyed. A test that never calls serve()
// leaves the pointer empty.
class NginxDownloadTest : public PackageTest {
protected:
    // The skip returns before the base SetUp has run, and googletest then leaves out the test body
    // but still calls TearDown.
    void SetUp() override {
        if (!servers_test::NginxServer::available()) {
            GTEST_SKIP() << "nginx is not installed at " << servers_test::NginxServer::kBinary;
        }
        PackageTest::SetUp();
    }
    // Starts nginx over the bucket folder and then points the client at it, as the address is
    // known only once the server object exists. The rate is in bytes a second; tests that do not
    // care about speed pass 0.
    void serve(std::uint64_t rate) {
        server_ = std::make_unique<servers_test::NginxServer>(bucket_, rate);
        useEndpoint(server_->url());
    }
    std::unique_ptr<servers_test::NginxServer> server_;
};

// 128 KiB at 32 KiB a second takes about 4 s, so the 15 s limit leaves room for a slow machine.
TEST_F(NginxDownloadTest, RateLimitedTransferShowsProgressInSeveralPolls) {
    putInBucket(kTimerSahara1, Half::Amorce, 128 * 1024);
    serve(32 * 1024); // about 4 s
    dlc().DownloadAmorceDlcData(kTimerSahara1);
    // A set drops repeated readings, so its size counts distinct progress values and not polls.
    std::set<float> polled;
    // The wait also ends on failure, so a failed download is reported at once by the next
    // assertion and not after the full 15 s.
    ASSERT_TRUE(runRealtimeUntil(
        [&] {
            polled.insert(data(kTimerSahara1).m_amorceDowloadProgress);
            return dlc().IsDlcAmorceReady(kTimerSahara1) || dlc().HasAmorceFailed(kTimerSahara1);
        },
        15));
    ASSERT_TRUE(dlc().IsDlcAmorceReady(kTimerSahara1));
    std::set<float> between;
    for (float p : polled) {
        // Both ends are left out: 66.66 is what progress shows before any share of the size is
        // known, and 99.99 is as good as done. A jump straight from one to the other would leave
        // this set empty.
        if (p > 66.66f && p < 99.99f) {
            between.insert(p);
        }
    }
    EXPECT_GE(between.size(), 2u);
    EXPECT_GE(Log::count("Sill downloading : ULO_TRAVEL_2_TIMER_01_AMORCE.pck"), 3u);
    EXPECT_EQ(captured(audio::CallKind::LoadBank, "SoundBank_Ulo_Voyage_02_Timer_01_Amorce"), 1);
    EXPECT_TRUE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_02_Timer_01_Amorce"));
}

// The wait ends when nothing is downloading, which is also true after a failure, so the ready
// check has to follow. The scene check shows that the downloaded half was put to use and not just
// stored.
TEST_F(NginxDownloadTest, TravelFirstHalfOverHttp) {
    putInBucket(kAmazon, Half::Amorce);
    serve(0);
    dlc().DownloadAmorceDlcData(kAmazon);
    ASSERT_TRUE(runRealtimeUntil([&] { return !dlc().IsSomethingDownloading(); }, 10));
    EXPECT_TRUE(dlc().IsDlcAmorceReady(kAmazon));
    EXPECT_TRUE(harness_->scenes().hasScene("MapScene5"));
}

TEST_F(NginxDownloadTest, MissingObjectIsAFailedDownload) {
    putInBucket(kTimerSahara1, Half::Amorce);
    // Only the package file is taken away; whatever else putInBucket wrote stays, so the 404
    // belongs to this one object.
    std::filesystem::remove(bucketFolder(kTimerSahara1) / "ULO_TRAVEL_2_TIMER_01_AMORCE.pck");
    serve(0);
    dlc().DownloadAmorceDlcData(kTimerSahara1);
    ASSERT_TRUE(runRealtimeUntil([&] { return dlc().HasAmorceFailed(kTimerSahara1); }, 10));
    EXPECT_TRUE(Log::contains("Failed downloading : ULO_TRAVEL_2_TIMER_01_AMORCE.pck"));
    EXPECT_TRUE(Log::containsSubstring("HTTP status 404"));
    // The body of the error answer must not be stored under the package's name.
    EXPECT_FALSE(std::filesystem::exists(localFolder(kTimerSahara1) / "ULO_TRAVEL_2_TIMER_01_AMORCE.pck"));
}

TEST_F(NginxDownloadTest, RefusedConnectionIsAFailedDownload) {
    // No server is started here. The endpoint names a closed loopback port, so the failure comes
    // from connecting and not from an HTTP status.
    useEndpoint("http://127.0.0.1:" + std::to_string(servers_test::closedLoopbackPort()));
    dlc().DownloadFullDlcData(kTimerSahara1);
    ASSERT_TRUE(runRealtimeUntil([&] { return dlc().HasFullFailed(kTimerSahara1); }, 10));
    EXPECT_TRUE(Log::contains("Failed downloading : ULO_TRAVEL_2_TIMER_01_FULL.pck"));
}

TEST_F(NginxDownloadTest, NetworkOffStartsNoRequest) {
    putInBucket(kTimerSahara1, Half::Full);
    serve(0);
    // The bucket is filled and the server is up, so the override alone can hold the download back.
    // The state must stay at E_NONE, which is different from a failed download, and not even the
    // local folder may be made.
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    dlc().DownloadFullDlcData(kTimerSahara1);
    harness_->advance(2);
    EXPECT_EQ(data(kTimerSahara1).m_dlcFullState, DlcState::E_NONE);
    EXPECT_FALSE(Log::contains("Start AsyncDlcFullDownload"));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kTimerSahara1)));
}

TEST_F(NginxDownloadTest, ServerStoppingMidTransferFailsTheHalfAndLeavesNoPartialFile) {
    putInBucket(kTimerSahara1, Half::Full, 256 * 1024);
    serve(64 * 1024); // four seconds for the whole object
    dlc().DownloadFullDlcData(kTimerSahara1);
    // 70 lies above the 66.66 shown without any share of the size, so part of the object has
    // arrived when the server is killed. Killing it sooner would test a refused connection
    // instead.
    ASSERT_TRUE(runRealtimeUntil([&] { return data(kTimerSahara1).m_fullDowloadProgress > 70.0f; }, 10));
    server_->kill();
    ASSERT_TRUE(runRealtimeUntil([&] { return dlc().HasFullFailed(kTimerSahara1); }, 10));
    EXPECT_TRUE(Log::contains("Failed downloading : ULO_TRAVEL_2_TIMER_01_FULL.pck"));
    EXPECT_FALSE(std::filesystem::exists(localFolder(kTimerSahara1) / "ULO_TRAVEL_2_TIMER_01_FULL.pck"));
    // The local check must not take the broken transfer for a package that is already there.
    EXPECT_FALSE(dlc().CheckLocalFullDlcData(kTimerSahara1));
}

TEST_F(NginxDownloadTest, TrickleIsAbandonedWithItsLogLine) {
    putInBucket(kTimerSahara1, Half::Amorce, 64 * 1024);
    // At this rate 64 KiB would take 65536 s, over 18 hours, so the test can end in time only
    // through the stall rule. One byte a second is far below the 1024 named in the log line.
    serve(1); // one byte a second
    dlc().m_dlcStallTimeOutInSec = 3;
    dlc().DownloadAmorceDlcData(kTimerSahara1);
    ASSERT_TRUE(runRealtimeUntil([&] { return dlc().HasAmorceFailed(kTimerSahara1); }, 15));
    EXPECT_TRUE(Log::contains(
        "Download abandoned, fewer than 1024 bytes a second over 3 s : ULO_TRAVEL_2_TIMER_01_AMORCE.pck"));
    // The abandoned request must be gone from the dispatcher as well, not left running behind a
    // state that says failed.
    EXPECT_EQ(services::storage::Dispatcher::current()->activeCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(localFolder(kTimerSahara1) / "ULO_TRAVEL_2_TIMER_01_AMORCE.pck"));
}

TEST_F(NginxDownloadTest, MovingDownloadWithoutASizeIsNotAbandoned) {
    putInBucket(kTimerSahara1, Half::Full, 192 * 1024);
    serve(32 * 1024); // about 6 s, twice the stall window
    // Replaces the endpoint that serve() has just set: same server and same object, but an address
    // that announces no length.
    useEndpoint(server_->unsizedUrl());
    dlc().m_dlcStallTimeOutInSec = 3;
    dlc().DownloadFullDlcData(kTimerSahara1);
    // 192 KiB at 32 KiB a second is 6 s, so a rule that looked at the percentage alone would give
    // up after 3 s. The bytes keep coming at 32 times the 1024 a second limit, and that must keep
    // the download alive.
    ASSERT_TRUE(runRealtimeUntil(
        [&] { return dlc().IsDlcFullReady(kTimerSahara1) || dlc().HasFullFailed(kTimerSahara1); }, 20));
    EXPECT_TRUE(dlc().IsDlcFullReady(kTimerSahara1));
    EXPECT_FALSE(Log::containsSubstring("Download abandoned"));
    EXPECT_FLOAT_EQ(data(kTimerSahara1).m_fullDowloadProgress, 66.66f) << "no size, so no percentage";
    EXPECT_GE(data(kTimerSahara1).m_fullDowloadStallTimer, 3.0f) << "the percentage stood still all along";
    EXPECT_TRUE(audio_->isBankLoaded("SoundBank_Ulo_Voyage_02_Timer_01_Full"));
}

} // namespace
} // namespace content_test

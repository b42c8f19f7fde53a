#include "engine/testing/harness.hpp"
#include "nginx_server.hpp"
#include "services/reporting/collector_upload.hpp"
#include "services/reporting/reporting.hpp"
#include "services/storage/dispatcher.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace services_test {
namespace {

using namespace services::reporting;
using servers_test::NginxServer;

class CollectorUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NginxServer::available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<NginxServer>(h.dataFolder(), 0, "collector.nginx.conf.in");
    }
    void TearDown() override {
        upload.reset();
        services::storage::Dispatcher::detach();
    }

    CollectorUpload& start(const std::string& endpoint, CollectorOptions options = {}) {
        options.endpoint = endpoint;
        upload = std::make_shared<CollectorUpload>(h.app(), options);
        reporting->addSink(upload);
        return *upload;
    }
    static CollectorOptions quick() {
        return {.batchSize = 3,
                .flushIntervalSeconds = 1,
                .maxQueued = 50,
                .retryFirstSeconds = 1,
                .retryMaxSeconds = 4};
    }
    void report(int count) {
        for (int i = 0; i < count; ++i) {
            reporting->screens().reportScreenView("Screen " + std::to_string(next++));
        }
    }

    // The request bodies the collector kept, oldest first.
    std::vector<nlohmann::json> batches() const {
        std::vector<std::filesystem::path> files;
        const auto folder = server->prefix() / "tmp" / "body";
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        }
        std::sort(files.begin(), files.end());
        std::vector<nlohmann::json> out;
        for (const auto& f : files) {
            std::ifstream in(f);
            std::stringstream text;
            text << in.rdbuf();
            out.push_back(nlohmann::json::parse(text.str()));
        }
        return out;
    }
    std::vector<std::string> accessLines() const {
        std::ifstream in(server->prefix() / "access.log");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

    engine::testing::Harness h;
    std::unique_ptr<NginxServer> server;
    ScopedReporting reporting;
    std::shared_ptr<CollectorUpload> upload;
    int next = 0;
};

TEST_F(CollectorUploadTest, FullBatchesGoAtOnceAndTheRestAfterTheInterval) {
    auto& u = start(server->url() + "/collect", quick());
    report(7);
    ASSERT_TRUE(h.runUntil([&] { return u.sentCount() == 6; }, 5));
    EXPECT_EQ(u.queued(), 1u);
    ASSERT_TRUE(h.runUntil([&] { return u.sentCount() == 7; }, 5));

    const auto sent = batches();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size(), 3u);
    EXPECT_EQ(sent[1].size(), 3u);
    EXPECT_EQ(sent[2].size(), 1u);
    EXPECT_EQ(sent[0][0]["facility"], "screen-and-event");
    EXPECT_EQ(sent[0][0]["kind"], "screen-view");
    EXPECT_EQ(sent[0][0]["fields"]["screen"], "Screen 0");
    EXPECT_EQ(sent[2][0]["fields"]["screen"], "Screen 6");
    EXPECT_EQ(accessLines().front(), "POST /collect 204 application/json");
    EXPECT_EQ(u.droppedCount(), 0u);
}

TEST_F(CollectorUploadTest, AServerThatIsDownKeepsTheReportsAndIsTriedAgainLessAndLessOften) {
    auto& u =
        start("http://127.0.0.1:" + std::to_string(servers_test::closedLoopbackPort()) + "/collect", quick());
    report(3);
    std::vector<double> delays;
    h.runUntil(
        [&] {
            if (!u.sending() && (delays.empty() || delays.back() != u.retryDelaySeconds()) &&
                u.retryDelaySeconds() > 0) {
                delays.push_back(u.retryDelaySeconds());
            }
            return delays.size() >= 3 && u.retryDelaySeconds() == 4 && !u.sending();
        },
        30);
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(u.queued(), 3u);
    EXPECT_EQ(u.sentCount(), 0u);
    EXPECT_TRUE(h.loggedSubstring("Reports could not be sent ("));
}

TEST_F(CollectorUploadTest, AServerErrorIsRetriedAndARefusalIsDropped) {
    {
        auto& u = start(server->url() + "/fail", quick());
        report(3);
        ASSERT_TRUE(h.runUntil([&] { return accessLines().size() >= 3; }, 10));
        EXPECT_EQ(accessLines()[0], "POST /fail 500 application/json");
        EXPECT_EQ(u.queued(), 3u);
        EXPECT_EQ(u.droppedCount(), 0u);
        EXPECT_TRUE(h.loggedSubstring("Reports could not be sent (HTTP status 500); next try in 2 s"));
        reporting->removeSink(upload);
        upload.reset();
    }
    auto& u = start(server->url() + "/refuse", quick());
    report(3);
    ASSERT_TRUE(h.runUntil([&] { return u.droppedCount() == 3; }, 5));
    EXPECT_EQ(u.queued(), 0u);
    EXPECT_TRUE(h.logged("The report collector refused 3 reports (HTTP status 400); they are dropped"));
}

TEST_F(CollectorUploadTest, BeyondTheBoundTheOldestReportsAreDropped) {
    auto options = quick();
    options.maxQueued = 5;
    auto& u =
        start("http://127.0.0.1:" + std::to_string(servers_test::closedLoopbackPort()) + "/collect", options);
    report(12);
    h.frames(3);
    report(4);
    EXPECT_LE(u.queued(), 5u);
    EXPECT_EQ(u.queued() + u.droppedCount(), 16u);
    EXPECT_EQ(engine::Log::count("The report queue is full: the oldest reports are dropped"), 1u);
}

TEST(CollectorEndpoint, OnlyHttpsOrLoopbackHttpIsAccepted) {
    EXPECT_EQ(CollectorUpload::endpointRefusal("https://collect.example.org/r"), "");
    EXPECT_EQ(CollectorUpload::endpointRefusal("http://127.0.0.1:8080/collect"), "");
    EXPECT_EQ(CollectorUpload::endpointRefusal("http://[::1]/collect"), "");
    EXPECT_NE(CollectorUpload::endpointRefusal("http://collect.example.org/r"), "");
    EXPECT_NE(CollectorUpload::endpointRefusal("http://127.0.0.1.example.org/r"), "");
    EXPECT_NE(CollectorUpload::endpointRefusal("https://user:pass@collect.example.org/r"), "");
    EXPECT_NE(CollectorUpload::endpointRefusal("file:///tmp/reports"), "");
    EXPECT_NE(CollectorUpload::endpointRefusal("collect.example.org"), "");
}

} // namespace
} // namespace services_test

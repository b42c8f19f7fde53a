#include "engine/testing/harness.hpp"
#include "services/remote/remote_services.hpp"
#include "services/reporting/reporting.hpp"
#include "services/storage/settings.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace services_test {
namespace {

using namespace services::remote;
using services::reporting::Facility;

struct RemoteServicesTest : ::testing::Test {
    RemoteServicesTest() { remote().resetForTesting(); }
    ~RemoteServicesTest() override { remote().resetForTesting(); }

    static RemoteServices& remote() { return RemoteServices::Instance(); }
    int loginEvents() const {
        int n = 0;
        for (const auto& r : reporting->recent()) {
            n += r.facility == Facility::RemoteAnalytics && r.kind == "login" ? 1 : 0;
        }
        return n;
    }
    // Frames until the answer has been taken on the main loop. The worker runs on the real clock,
    // so the frames wait for it a little each.
    bool answered() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            h.frame();
            if (remote().status() != DependencyStatus::Pending) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    engine::testing::Harness h;
    services::reporting::ScopedReporting reporting;
};

TEST_F(RemoteServicesTest, TheAnswerIsTakenOnTheMainLoopWithTheDatabaseApplied) {
    remote().configure({.projectId = "ulo-local", .databaseUrl = "https://db.ulo-meditation.com/"});
    std::atomic<std::thread::id> checkedOn{};
    std::latch checked(1);
    remote().setCheckForTesting([&](const RemoteServicesConfig& config) {
        checkedOn = std::this_thread::get_id();
        checked.count_down();
        return checkDependencies(config);
    });
    std::shared_ptr<const RemoteApp> heard;
    std::thread::id heardOn{};
    engine::ScopedSubscription listening = remote().addReadyListener([&](auto app) {
        heard = std::move(app);
        heardOn = std::this_thread::get_id();
    });

    remote().CheckAndFixDependenciesAsync();
    remote().waitForCheck();
    checked.wait(); // the worker has answered, yet nothing changes before a frame takes it
    EXPECT_NE(checkedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(remote().DefaultInstance(), nullptr);
    EXPECT_EQ(remote().status(), DependencyStatus::Pending);

    ASSERT_TRUE(answered());
    const auto app = remote().DefaultInstance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(remote().status(), DependencyStatus::Available);
    EXPECT_EQ(app->projectId, "ulo-local");
    EXPECT_EQ(app->databaseUrl, "https://db.ulo-meditation.com/");
    EXPECT_EQ(heard, app);
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    EXPECT_TRUE(h.logged("Remote services ready: project ulo-local"));
    EXPECT_EQ(loginEvents(), 1);
}

TEST_F(RemoteServicesTest, StartedAgainAndAgainItChecksOnceAndLogsInOnce) {
    remote().configure({.projectId = "ulo-local", .databaseUrl = "file:///var/lib/ulo/db"});
    std::atomic<int> checks{0};
    remote().setCheckForTesting([&](const RemoteServicesConfig& config) {
        ++checks;
        return checkDependencies(config);
    });
    remote().CheckAndFixDependenciesAsync();
    remote().CheckAndFixDependenciesAsync();
    ASSERT_TRUE(answered());
    remote().CheckAndFixDependenciesAsync(); // a later home scene of the same run
    h.frames(10);
    EXPECT_EQ(checks.load(), 1);
    EXPECT_EQ(loginEvents(), 1);
    EXPECT_EQ(engine::Log::count("Remote services ready: project ulo-local"), 1u);
    EXPECT_NE(remote().DefaultInstance(), nullptr);
}

TEST_F(RemoteServicesTest, TheCheckBeginsAfterTheFrameThatAskedAndARunEndingFirstCallsItOff) {
    remote().configure({.projectId = "ulo-local", .databaseUrl = "file:///var/lib/ulo/db"});
    std::atomic<int> checks{0};
    auto counting = [&](const RemoteServicesConfig& config) {
        ++checks;
        return checkDependencies(config);
    };
    remote().setCheckForTesting(counting);
    remote().CheckAndFixDependenciesAsync();
    h.frame();           // the frame that asked
    remote().endCheck(); // the run ends here: the check was still waiting, so it never runs
    EXPECT_EQ(checks.load(), 0);
    h.frames(3);
    EXPECT_EQ(remote().status(), DependencyStatus::Pending);
    EXPECT_EQ(remote().DefaultInstance(), nullptr);
    EXPECT_FALSE(h.loggedSubstring("remote services"));

    remote().resetForTesting();
    remote().configure({.projectId = "ulo-local", .databaseUrl = "file:///var/lib/ulo/db"});
    remote().setCheckForTesting(counting);
    remote().CheckAndFixDependenciesAsync();
    h.frames(2);
    remote().endCheck(); // begun at the second frame: waited for, not called off
    EXPECT_EQ(checks.load(), 1);
    ASSERT_TRUE(answered());
    EXPECT_EQ(remote().status(), DependencyStatus::Available);
}

TEST_F(RemoteServicesTest, UnavailableDependenciesLogOneErrorAndLeaveNoHandle) {
    remote().configure({.projectId = "ulo-local", .databaseUrl = "http://db.example.com/"});
    bool heard = false;
    std::shared_ptr<const RemoteApp> handle = std::make_shared<RemoteApp>();
    engine::ScopedSubscription listening = remote().addReadyListener([&](auto app) {
        heard = true;
        handle = std::move(app);
    });
    remote().CheckAndFixDependenciesAsync();
    ASSERT_TRUE(answered());
    h.frames(5);
    EXPECT_EQ(remote().status(), DependencyStatus::UnavailableInvalid);
    EXPECT_EQ(remote().DefaultInstance(), nullptr);
    EXPECT_TRUE(heard);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(
        engine::Log::count("Could not resolve all remote services dependencies: UnavailableInvalid (the "
                           "database address is plain http to another machine)"),
        1u);
    EXPECT_FALSE(h.loggedSubstring("db.example.com")); // addresses stay out of the log
    EXPECT_EQ(loginEvents(), 0);
}

TEST_F(RemoteServicesTest, AListenerGoneWithItsSceneBeforeTheAnswerIsNotReached) {
    remote().configure({.projectId = "ulo-local", .databaseUrl = "https://db.ulo-meditation.com"});
    std::latch release(1);
    remote().setCheckForTesting([&](const RemoteServicesConfig& config) {
        release.wait();
        return checkDependencies(config);
    });
    struct Controller : engine::Component {
        std::shared_ptr<const RemoteApp> m_remoteServicesApp;
        engine::ScopedSubscription listening;
        int* calls = nullptr;
        void awake() override {
            listening = RemoteServices::Instance().addReadyListener([this](auto app) {
                ++*calls;
                m_remoteServicesApp = std::move(app);
            });
            RemoteServices::Instance().CheckAndFixDependenciesAsync();
        }
    };
    int calls = 0;
    auto& home = h.world().createObject("Home");
    auto& controller = home.addComponent<Controller>();
    controller.calls = &calls;
    h.frames(3);
    h.world().destroy(home); // the scene goes while the check still runs
    h.frames(2);
    release.count_down();
    ASSERT_TRUE(answered());
    h.frames(2);
    EXPECT_EQ(calls, 0);
    ASSERT_NE(remote().DefaultInstance(), nullptr); // the handle lives on for the next home scene
    EXPECT_EQ(loginEvents(), 1);
}

TEST(RemoteDependencies, TheCheckReadsTheSettingsAndTheAddress) {
    using S = DependencyStatus;
    const struct {
        RemoteServicesConfig config;
        S status;
    } cases[] = {
        {{"ulo-local", "https://ulo-meditation.firebaseio.com"}, S::Available},
        {{"ulo_prod-2", "https://db.example.com:8443/base/"}, S::Available},
        {{"ulo-local", "http://127.0.0.1:8080/db"}, S::Available},
        {{"ulo-local", "http://localhost/db"}, S::Available},
        {{"ulo-local", "file:///var/lib/ulo/db"}, S::Available},
        {{"ulo-local", "file://remote-database"}, S::Available},
        {{"ulo-local", "file://records/remote-database"}, S::Available},
        {{"", "https://db.example.com"}, S::UnavailableMissing},
        {{"ulo-local", ""}, S::UnavailableMissing},
        {{"ulo local", "https://db.example.com"}, S::UnavailableInvalid},
        {{"ulo-local", "ftp://db.example.com"}, S::UnavailableInvalid},
        {{"ulo-local", "db.example.com"}, S::UnavailableInvalid},
        {{"ulo-local", "https://"}, S::UnavailableInvalid},
        {{"ulo-local", "http://db.example.com"}, S::UnavailableInvalid},
        {{"ulo-local", "http://127.example.com/db"}, S::UnavailableInvalid},
        {{"ulo-local", "https://user:secret@db.example.com"}, S::UnavailableInvalid},
        {{"ulo-local", "file://../outside"}, S::UnavailableInvalid},
        {{"ulo-local", "file:///"}, S::UnavailableInvalid},
    };
    for (const auto& c : cases) {
        const auto answer = checkDependencies(c.config);
        EXPECT_EQ(answer.status, c.status) << c.config.projectId << " " << c.config.databaseUrl;
        EXPECT_EQ(answer.detail.empty(), c.status == S::Available) << c.config.databaseUrl;
        EXPECT_EQ(answer.detail.find("secret"), std::string::npos);
    }
}

TEST(RemoteDependencies, SettingsNameTheProjectAndTheStorePage) {
    using namespace services::storage;
    const auto remote = parseRemoteServicesSettings(R"({"remoteServices": {"projectId": "ulo-local"}})");
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->projectId, "ulo-local");
    EXPECT_TRUE(parseRemoteServicesSettings("{}")->projectId.empty());

    const auto product =
        parseProductSettings(R"({"product": {"storePageUrl": "https://store.example/app/ulo"}})");
    ASSERT_TRUE(product);
    EXPECT_EQ(product->storePageUrl, "https://store.example/app/ulo");

    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {R"({"remoteServices": {"projectId": 7}})", "remoteServices.projectId has the wrong type"},
        {R"({"remoteServices": []})", "remoteServices must be an object"},
        {R"({"product": {"storePageUrl": "mailto:hello@ulo-meditation.com"}})",
         "product.storePageUrl must be an https address"},
        {R"({"product": {"storePageUrl": "http://store.example/ulo"}})",
         "product.storePageUrl must be an https address"},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_FALSE(parseRemoteServicesSettings(c.text, &error) && parseProductSettings(c.text, &error))
            << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

} // namespace
} // namespace services_test

// Writes of the remote key-value database: to the embedded default (a folder in the data folder)
// and to a real server on loopback (nginx with WebDAV PUT), which checks the bearer token.

#include "engine/files.hpp"
#include "engine/platform.hpp"
#include "engine/testing/harness.hpp"
#include "nginx_server.hpp"
#include "services/remote/remote_database.hpp"
#include "services/storage/dispatcher.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace services_test {
namespace {

using servers_test::NginxServer;
using services::remote::RemoteDatabase;
using services::remote::SetValueResult;

constexpr const char* kToken = "test-token-5d1c";
const std::string kRecord = R"({"m_contactName":"Zoé","m_email":"zoe@example.org","m_destination":""})";

class RemoteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { services::storage::Dispatcher::attach(h.app()); }
    void TearDown() override { services::storage::Dispatcher::detach(); }

    // Writes and runs frames until the answer comes; nullopt when the write was refused.
    std::optional<SetValueResult> write(RemoteDatabase& db, const std::string& path,
                                        const std::string& value = kRecord) {
        std::optional<SetValueResult> answer;
        std::string refusal;
        if (!db.SetRawJsonValueAsync(
                path, value, [&](const SetValueResult& r) { answer = r; }, &refusal)) {
            lastRefusal = refusal;
            return std::nullopt;
        }
        EXPECT_TRUE(h.runUntil([&] { return answer.has_value(); }, 30));
        return answer;
    }
    static services::storage::RemoteDatabaseSettings at(std::string url, std::string token = kToken) {
        services::storage::RemoteDatabaseSettings s;
        s.databaseUrl = std::move(url);
        s.accessToken = std::move(token);
        s.connectTimeoutSeconds = 5;
        return s;
    }
    std::string readFile(const std::filesystem::path& p) {
        return engine::readWholeFile(p).value_or("<none>");
    }

    engine::testing::Harness h;
    std::string lastRefusal;
};

TEST_F(RemoteDatabaseTest, TheEmbeddedDefaultKeepsTheBytesInAFolderOfTheDataFolder) {
    RemoteDatabase db(at("file://remote-database", ""));
    ASSERT_TRUE(db.isLocal());
    auto answer = write(db, "users_EN/0123abcd");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok) << answer->failure;
    const auto file =
        engine::Platform::persistentDataPath() / "remote-database" / "users_EN" / "0123abcd.json";
    EXPECT_EQ(readFile(file), kRecord);
    // A second write of the same child replaces its value whole.
    answer = write(db, "users_EN/0123abcd", "{}");
    ASSERT_TRUE(answer && answer->ok);
    EXPECT_EQ(readFile(file), "{}");
}

TEST_F(RemoteDatabaseTest, ChildPathsFromOutsideAndValuesThatAreNotJsonAreRefusedBeforeAnyWrite) {
    RemoteDatabase db(at("file://remote-database", ""));
    const std::vector<std::string> paths = {"",
                                            "/users_EN",
                                            "users_EN/",
                                            "users_EN//k",
                                            "../escape",
                                            "users_EN/..",
                                            "users_EN/../../etc",
                                            "users_EN/a.b",
                                            "users_EN/k.json?x=1",
                                            "users_EN/k#frag",
                                            "users_EN/k%2e%2e",
                                            "users_EN/k\\..\\x",
                                            "users EN/k",
                                            std::string("users_EN/k\0x", 11),
                                            std::string(129, 'a')};
    for (const auto& path : paths) {
        EXPECT_FALSE(write(db, path)) << "\"" << path << "\"";
        EXPECT_FALSE(services::remote::isPlainChildPath(path)) << path;
    }
    EXPECT_FALSE(write(db, "users_EN/k", "{not json"));
    EXPECT_EQ(lastRefusal, "the value is not JSON");
    EXPECT_FALSE(std::filesystem::exists(engine::Platform::persistentDataPath() / "escape.json"));
    EXPECT_TRUE(services::remote::isPlainChildPath("users_FR/9e107d9d372bb6826bd81d3542a419d6"));
}

TEST_F(RemoteDatabaseTest, AddressesThatAreNotAllowedAreRefused) {
    for (const std::string& url :
         std::vector<std::string>{"", "http://example.org", "ftp://127.0.0.1/db", "not an address"}) {
        RemoteDatabase db(at(url));
        EXPECT_FALSE(db.refusal().empty()) << url;
        EXPECT_FALSE(write(db, "users_EN/k")) << url;
    }
    EXPECT_FALSE(RemoteDatabase(at("https://db.example.org", "token\r\nX-Injected: 1")).refusal().empty());
    EXPECT_TRUE(RemoteDatabase(at("https://db.example.org/base/")).refusal().empty());
    EXPECT_EQ(RemoteDatabase(at("https://db.example.org/base/")).childAddress("users_EN/k"),
              "https://db.example.org/base/users_EN/k.json");
}

class RemoteDatabaseServerTest : public RemoteDatabaseTest {
protected:
    void SetUp() override {
        if (!NginxServer::available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        RemoteDatabaseTest::SetUp();
        root = h.dataFolder() / "server-root";
        std::filesystem::create_directories(root);
        server = std::make_unique<NginxServer>(root, 0, "database.nginx.conf.in");
    }
    std::filesystem::path root;
    std::unique_ptr<NginxServer> server;
};

TEST_F(RemoteDatabaseServerTest, APutStoresTheBytesAtTheChildPathWithTheToken) {
    RemoteDatabase db(at(server->url()));
    const auto answer = write(db, "users_EN/9e107d9d372bb6826bd81d3542a419d6");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok) << answer->failure;
    EXPECT_EQ(answer->httpStatus, 201);
    EXPECT_EQ(readFile(root / "users_EN" / "9e107d9d372bb6826bd81d3542a419d6.json"), kRecord);
    // nginx writes its access line after the answer has gone out, so give it a moment.
    const std::string expected = "PUT /users_EN/9e107d9d372bb6826bd81d3542a419d6.json 201 application/json";
    std::string access;
    for (int tries = 0; tries < 250; ++tries) {
        access = readFile(server->prefix() / "access.log");
        if (access.find(expected) != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(access.find(expected), std::string::npos) << access;
    EXPECT_FALSE(h.loggedSubstring(kToken));
}

TEST_F(RemoteDatabaseServerTest, AWrongTokenAServerErrorAndAServerThatIsDownAreFailures) {
    RemoteDatabase wrongToken(at(server->url(), "not-the-token"));
    auto answer = write(wrongToken, "users_EN/k");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->httpStatus, 401);
    EXPECT_EQ(answer->failure, "HTTP status 401");
    EXPECT_FALSE(std::filesystem::exists(root / "users_EN" / "k.json"));

    RemoteDatabase failing(at(server->url() + "/fail"));
    answer = write(failing, "users_EN/k");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->httpStatus, 500);

    RemoteDatabase down(at("http://127.0.0.1:" + std::to_string(servers_test::closedLoopbackPort())));
    answer = write(down, "users_EN/k");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->httpStatus, 0);
    EXPECT_FALSE(answer->failure.empty());
    EXPECT_EQ(answer->failure.find("not-the-token"), std::string::npos);
    EXPECT_FALSE(h.loggedSubstring("not-the-token"));
}

} // namespace
} // namespace services_test

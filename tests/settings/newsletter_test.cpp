// The newsletter invitation against a real database server (nginx with WebDAV PUT on loopback).

#include "engine/files.hpp"
#include "nginx_server.hpp"
#include "outreach_fixture.hpp"
#include "services/md5.hpp"
#include "services/remote/remote_database.hpp"
#include "services/remote/remote_services.hpp"
#include "services/reporting/reporting.hpp"
#include "services/storage/dispatcher.hpp"
#include "settings/subscribe_news.hpp"

#include <chrono>
#include <thread>

namespace settings_test {
namespace {

using core::GameManager;
using servers_test::NginxServer;
using services::remote::RemoteServices;

// Shared by the deployment settings and the checks that the token does not show up in the log.
constexpr const char* kToken = "test-token-5d1c";

// Runs the newsletter form against a local server whose files can be read directly. A contact
// passes from the form to user.json in the data folder, then through the remote services to a file
// under the server's root. Tests follow it at each of these places.
class NewsletterTest : public OutreachTest {
protected:
    // Does not start the remote services. Each test does so when it needs them, which allows cases
    // where they are absent.
    void SetUp() override {
        if (!NginxServer::available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        OutreachTest::SetUp();
        // Attached before anything is sent: results of background work come back through the
        // application's frames, which is why tests have to run frames while they wait.
        services::storage::Dispatcher::attach(h().app());
        root = h().dataFolder() / "server-root";
        std::filesystem::create_directories(root);
        // The server writes below this root, so what it has stored can be checked on disk without
        // asking it.
        server = std::make_unique<NginxServer>(root, 0, "database.nginx.conf.in");
        // The remote services are one shared instance, so the state left by an earlier test has to
        // go first.
        RemoteServices::Instance().resetForTesting();
        services::storage::RemoteDatabaseSettings database;
        database.databaseUrl = server->url();
        database.accessToken = kToken;
        services::remote::RemoteDatabase::setDeploymentSettings(database);
        services::reporting::Reporting::current().clearRecent();
    }
    // Undone from the users to what they use: the remote services first, then the settings and the
    // dispatcher, and the server after them.
    void TearDown() override {
        RemoteServices::Instance().resetForTesting();
        services::remote::RemoteDatabase::setDeploymentSettings({});
        services::storage::Dispatcher::detach();
        server.reset();
        OutreachTest::TearDown();
    }

    // Can be called again within a test to move to another address, since it resets the services
    // before configuring them. A fatal failure in here leaves this helper but not the test that
    // called it.
    void startRemoteServices(const std::string& databaseUrl) {
        auto& remote = RemoteServices::Instance();
        remote.resetForTesting();
        remote.configure({.projectId = "ulo-test", .databaseUrl = databaseUrl});
        remote.CheckAndFixDependenciesAsync();
        // The check runs on a thread of its own: wait on the wall clock, not on virtual frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Frames keep running while waiting, and the short sleep leaves time to the checking
        // thread. After 10 seconds the wait ends and the assertion below reports it.
        while (!remote.DefaultInstance() && std::chrono::steady_clock::now() < until) {
            h().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(remote.DefaultInstance(), nullptr);
    }
    settings::SubscribeNews& form() { return component<settings::SubscribeNews>("EmailPanel"); }
    // Sets all three fields each time, so no text from an earlier attempt stays behind. Without a
    // destination the field is emptied.
    void fill(const std::string& email, const std::string& name = "Zoé Martin",
              const std::string& destination = "") {
        component<engine::InputField>("Email").setText(email);
        component<engine::InputField>("Name").setText(name);
        component<engine::InputField>("Destination").setText(destination);
    }
    std::string stored(const std::string& path) const {
        return engine::readWholeFile(root / path).value_or("<none>");
    }
    std::string contactFile() const {
        return engine::readWholeFile(harness_->dataFolder() / "user.json").value_or("<none>");
    }
    // Searches the fields as JSON text, so an event is found by its name; the kind of the report
    // is not looked at.
    bool reported(const std::string& event) const {
        for (const auto& r : services::reporting::Reporting::current().recent()) {
            if (r.fields.dump().find(event) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The home scene starts again (as after leaving it and coming back).
    void reloadScene() {
        // Objects are made anew here, so references to components taken before this call must not
        // be used after it.
        ASSERT_TRUE(h().loadScene("OutreachTest"));
        h().frames(2);
    }
    // Looks for the folders themselves, so it is true until a first contact or destination has
    // been stored.
    bool serverHoldsNothing() const {
        return !std::filesystem::exists(root / "users_EN") && !std::filesystem::exists(root / "users_FR");
    }

    std::filesystem::path root;
    std::unique_ptr<NginxServer> server;
};

TEST_F(NewsletterTest, AnAddressInCapitalsIsLowerCasedKeptAndWrittenUnderItsDigestThenCountsAsAnswered) {
    startRemoteServices(server->url());
    fill("Zoe.Martin@Example.ORG", "Zoé Martin", "Kyoto");
    form().SubscribeOnClick();
    // The field shows the changed address too, not just the stored copy.
    EXPECT_EQ(component<engine::InputField>("Email").text(), "zoe.martin@example.org");
    EXPECT_FALSE(object("Invalid").activeInHierarchy());
    EXPECT_FALSE(object("EmailPanel").activeInHierarchy()); // the veil closes at once
    // Written at once, before the server has answered, so the contact survives if sending fails.
    // The comparison covers the whole file, with its indentation and final line break.
    EXPECT_EQ(contactFile(),
              "{\n    \"m_contactName\": \"Zoé Martin\",\n    \"m_email\": \"zoe.martin@example.org\",\n"
              "    \"m_destination\": \"Kyoto\"\n}\n");
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend()); // not before the database has it

    // Runs frames until the answer has come back. The flag is set on success and stands for the
    // invitation being done.
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
    // The key is the digest of the address in lower case, so the same address typed with other
    // capitals leads to the same record.
    const std::string key = services::Md5Hex("zoe.martin@example.org");
    EXPECT_EQ(key.size(), 32u);
    // The server gets the same three fields as the local file but in compact form.
    EXPECT_EQ(stored("users_EN/" + key + ".json"),
              R"({"m_contactName":"Zoé Martin","m_email":"zoe.martin@example.org","m_destination":"Kyoto"})");
    // The flag must be in the saved game as well, or the invitation would come back after a
    // restart.
    EXPECT_NE(savedFile().find("\"m_isEmailSend\": true"), std::string::npos);
    EXPECT_TRUE(reported("registration_complete"));
    EXPECT_FALSE(settings::Newsletter::HasPendingContact());
    // Nothing of the contact or the token in the log.
    EXPECT_EQ(logLines("zoe.martin"), 0);
    EXPECT_EQ(logLines("Zoé"), 0);
    EXPECT_EQ(logLines(kToken), 0);

    // A second send after success does nothing.
    object("EmailPanel").setActive(true);
    fill("other@example.org");
    // The other address is valid, so it is the finished state that stops it, not the check of the
    // form.
    form().SubscribeOnClick();
    h().advance(1);
    // Its own digest is looked up because the folder already holds the first contact.
    EXPECT_FALSE(
        std::filesystem::exists(root / "users_EN" / (services::Md5Hex("other@example.org") + ".json")));
}

TEST(NewsletterLowerCase, LettersBeyondAsciiAreLowerCasedAndOtherBytesKept) {
    // Accented capitals take two bytes in UTF-8, so lowering byte by byte as ASCII would leave
    // them unchanged.
    EXPECT_EQ(settings::Newsletter::LowerCase("ÉLODIE.Ørsted@CAFÉ.Example"), "élodie.ørsted@café.example");
    EXPECT_EQ(settings::Newsletter::LowerCase("plain@example.org"), "plain@example.org");
    // The literals are split because B is a hexadecimal digit and would otherwise be read as part
    // of the escape before it. The last byte opens a two-byte character that never comes; it has
    // to be kept without reading past the end.
    EXPECT_EQ(settings::Newsletter::LowerCase("A\xff"
                                              "B\xc3"),
              "a\xff"
              "b\xc3"); // not UTF-8: kept
}

TEST_F(NewsletterTest, InvalidEmptyAndHostileAddressesShowTheMessageAndStoreOrSendNothing) {
    startRemoteServices(server->url());
    // Grows by two characters from 2 to 250 and then gets a final hyphen, 251 in all. It is a long
    // chain of one-letter labels that fails at its very last character.
    std::string deep = "a@";
    while (deep.size() < 250) {
        deep += "a.";
    }
    deep += "-";
    // Besides plain typing mistakes, the list holds addresses with markup, line breaks, path
    // steps, a space and an open quote. They must be refused before they get near a file name, a
    // request or a mail header.
    const std::vector<std::string> refused = {
        "zoe@",
        "",
        "   ",
        "zoe@example",
        deep,
        std::string(250, 'a') + "@example.org",
        "<script>alert(1)</script>@example.org",
        "zoe@example.org\r\nBcc: all@example.org",
        "../../users_FR/x@example.org",
        "zoe@exa mple.org",
        "\"unclosed@example.org",
    };
    for (const auto& address : refused) {
        fill(address, "Name");
        form().SubscribeOnClick();
        EXPECT_TRUE(object("Invalid").activeInHierarchy()) << address;
        EXPECT_TRUE(object("EmailPanel").activeInHierarchy()) << address;
        // Hidden again by hand, so that the next address has to bring the message up itself.
        object("Invalid").setActive(false);
    }
    // Gives a wrongly started request time to reach the server before the check that nothing is
    // there.
    h().advance(1);
    EXPECT_FALSE(std::filesystem::exists(h().dataFolder() / "user.json"));
    EXPECT_TRUE(serverHoldsNothing());
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend());
    // A refused address is not an answer: the invitation may still be offered.
    EXPECT_FALSE(settings::Newsletter::InvitationAnswered());

    // Corrected, the same form is accepted.
    fill("zoe@example.org");
    // The earlier refusals must leave no state behind that blocks a good address.
    form().SubscribeOnClick();
    EXPECT_FALSE(object("Invalid").activeInHierarchy());
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
}

TEST_F(NewsletterTest, WithoutRemoteServicesTheContactWaitsAndIsSentWhenTheHomeSceneNextStarts) {
    // The remote services have not been started in this test, so the contact can be kept but not
    // sent.
    fill("zoe@example.org");
    form().SubscribeOnClick();
    h().advance(1);
    EXPECT_FALSE(object("EmailPanel").activeInHierarchy());
    EXPECT_NE(contactFile().find("zoe@example.org"), std::string::npos);
    EXPECT_TRUE(serverHoldsNothing());
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend());
    // Pending and answered are separate states. The contact still has to be sent, though the
    // player has already done their part.
    EXPECT_TRUE(settings::Newsletter::HasPendingContact());
    EXPECT_TRUE(settings::Newsletter::InvitationAnswered()); // not offered again meanwhile

    // Unavailable remote services at the next start: still nothing sent.
    auto& remote = RemoteServices::Instance();
    // An empty project id leaves the services unavailable, even though the database address is
    // good.
    remote.configure({.projectId = "", .databaseUrl = server->url()});
    remote.CheckAndFixDependenciesAsync();
    reloadScene();
    h().advance(1);
    EXPECT_TRUE(serverHoldsNothing());
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend());

    startRemoteServices(server->url());
    // Starting the services alone does not send the contact here; the start of the home scene
    // picks up the pending one.
    reloadScene();
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
    // The name comes from the kept contact, since the form of the reloaded scene was not filled in
    // again.
    EXPECT_EQ(stored("users_EN/" + services::Md5Hex("zoe@example.org") + ".json"),
              R"({"m_contactName":"Zoé Martin","m_email":"zoe@example.org","m_destination":""})");
    EXPECT_TRUE(reported("registration_complete"));
}

TEST_F(NewsletterTest, AFailedWriteLeavesTheInvitationUnansweredAndTheContactIsSentAgainLater) {
    // Below this path the server answers with status 500, so the request arrives but the write
    // fails.
    startRemoteServices(server->url() + "/fail");
    fill("zoe@example.org");
    form().SubscribeOnClick();
    // Waits for the logged line, because a failure sets no flag that could be watched. The count
    // of exactly one also shows that the failure is logged once.
    ASSERT_TRUE(
        h().runUntil([&] { return logLines("Newsletter contact not sent (HTTP status 500)") == 1; }, 10));
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend());
    EXPECT_FALSE(reported("registration_complete"));
    EXPECT_TRUE(settings::Newsletter::HasPendingContact());

    // A server that refuses the token is no better.
    services::storage::RemoteDatabaseSettings wrong;
    wrong.databaseUrl = server->url();
    wrong.accessToken = "expired";
    // Set before the services start again and the scene reloads, so that the retry is made with
    // the wrong token.
    services::remote::RemoteDatabase::setDeploymentSettings(wrong);
    startRemoteServices(server->url());
    reloadScene();
    // A different status from the first failure, so this line cannot be the earlier one counted
    // again.
    ASSERT_TRUE(
        h().runUntil([&] { return logLines("Newsletter contact not sent (HTTP status 401)") == 1; }, 10));
    EXPECT_FALSE(GameManager::Instance().m_isEmailSend());

    services::storage::RemoteDatabaseSettings good;
    good.databaseUrl = server->url();
    good.accessToken = kToken;
    services::remote::RemoteDatabase::setDeploymentSettings(good);
    startRemoteServices(server->url());
    reloadScene();
    // Two failures have not used up the contact: the third attempt sends it without anything being
    // typed again.
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
    EXPECT_TRUE(std::filesystem::exists(root / "users_EN" / (services::Md5Hex("zoe@example.org") + ".json")));
}

TEST_F(NewsletterTest, TheDreamDestinationGoesUnderTheSameKeyOnlyOnceAContactIsKept) {
    startRemoteServices(server->url());
    // No address has been kept yet, so there is no key under which the destination could be
    // stored.
    component<engine::InputField>("Destination").setText("Kyoto");
    form().SendCustomDestinationOnClick();
    h().advance(1);
    EXPECT_TRUE(serverHoldsNothing());
    EXPECT_FALSE(GameManager::Instance().m_isCustomDestinationSend());

    fill("zoe@example.org");
    form().SubscribeOnClick();
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
    // The panel closed itself after the subscription and has to be open for the second button.
    object("EmailPanel").setActive(true);
    component<engine::InputField>("Destination").setText("Lofoten islands");
    form().SendCustomDestinationOnClick();
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isCustomDestinationSend(); }, 10));
    // The destination goes to "users_FR" and the subscription went to "users_EN", both under the
    // digest of the address. The whole contact is written again, with the new destination in it.
    EXPECT_EQ(
        stored("users_FR/" + services::Md5Hex("zoe@example.org") + ".json"),
        R"({"m_contactName":"Zoé Martin","m_email":"zoe@example.org","m_destination":"Lofoten islands"})");
    EXPECT_NE(contactFile().find("Lofoten islands"), std::string::npos);
    // An empty destination is not sent.
    component<engine::InputField>("Destination").setText("");
    // The flag is still set from the sending above; it is cleared so that it could show a second
    // one.
    GameManager::Instance().set_m_isCustomDestinationSend(false);
    form().SendCustomDestinationOnClick();
    h().advance(1);
    EXPECT_FALSE(GameManager::Instance().m_isCustomDestinationSend());
}

TEST_F(NewsletterTest, TheEmbeddedDatabaseKeepsTheContactInTheDataFolder) {
    // Removes the server's address and token set in SetUp, so the local database is used without
    // them.
    services::remote::RemoteDatabase::setDeploymentSettings({});
    // A file address selects the embedded database. Its relative name is taken from the data
    // folder, as the path read below shows.
    startRemoteServices("file://remote-database");
    fill("zoe@example.org");
    form().SubscribeOnClick();
    ASSERT_TRUE(h().runUntil([] { return GameManager::Instance().m_isEmailSend(); }, 10));
    // Goes through the same form and the same folder and key as with the server. A missing file
    // becomes an empty text, in which the search fails, so the test reports it instead of
    // crashing.
    EXPECT_NE(engine::readWholeFile(h().dataFolder() / "remote-database" / "users_EN" /
                                    (services::Md5Hex("zoe@example.org") + ".json"))
                  .value_or("")
                  .find("\"m_email\":\"zoe@example.org\""),
              std::string::npos);
}

} // namespace
} // namespace settings_test

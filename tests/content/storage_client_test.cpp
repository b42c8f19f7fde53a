// The storage client's rules: which endpoints and names it accepts, its settings file, and the
// registry of requests in flight.

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/testing/harness.hpp"
#include "services/storage/errors.hpp"
#include "services/storage/storage_client.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace services::storage;

// Gives a client whose settings are all defaults except the endpoint, so a test sees the effect of
// the endpoint alone.
StorageClient clientFor(const std::string& endpoint) {
    StorageSettings s;
    s.endpoint = endpoint;
    return StorageClient(AnonymousIdentityCredentials("us-east-1:pool", "us-east-1"), s);
}

// The dispatcher is attached to the harness's application, so the harness is made first and
// destroyed after the detach. The bucket folder goes last, when no transfer can still be reading
// from it.
class StorageClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_ = std::make_unique<engine::testing::Harness>();
        bucket_ = engine::testing::makeTempFolder("ulo-bucket");
        Dispatcher::attach(harness_->app());
    }
    void TearDown() override {
        Dispatcher::detach();
        harness_.reset();
        std::filesystem::remove_all(bucket_);
    }
    std::unique_ptr<engine::testing::Harness> harness_;
    std::filesystem::path bucket_;
};

// The endpoint is judged inside getObjectAsync itself, by a throw, so no frame has to run and no
// object has to exist. A request that is accepted is cancelled at once and nothing is fetched.
TEST_F(StorageClientTest, EndpointRules) {
    struct Case {
        std::string endpoint;
        bool allowed;
    };
    // https may go to any host, plain http only to this machine, written as an IPv4 address, as
    // localhost or as an IPv6 address. A file endpoint is accepted too; other schemes and an empty
    // endpoint are refused.
    const Case cases[] = {
        {"https://storage.example.com", true},
        {"https://storage.example.com/base/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:1", true},
        {"http://[::1]:1", true},
        {"http://storage.example.com", false},
        {"ftp://127.0.0.1", false},
        {"gopher://x", false},
        {"", false},
        {"file:///tmp/bucket", true},
    };
    for (const auto& c : cases) {
        auto client = clientFor(c.endpoint);
        bool refused = false;
        try {
            const auto id = client.getObjectAsync("prefix/id", "file.pck", {});
            client.cancel(id);
        } catch (const StorageServiceError& e) {
            refused = true;
            EXPECT_EQ(e.code(), "EndpointRefused");
        }
        EXPECT_EQ(!refused, c.allowed) << c.endpoint;
    }
}

// A container may have several parts divided by single slashes, but no empty part, no leading
// slash and no "..". A key is one plain name: besides slashes of either kind, "?" and "%" are
// refused, since in an address they would start a query or hide a slash, as "%2f" does.
TEST_F(StorageClientTest, ContainerAndKeyMustBePlainNames) {
    auto client = clientFor("file://" + bucket_.string());
    for (const auto& [container, key] :
         std::vector<std::pair<std::string, std::string>>{{"prefix/id", "../x"},
                                                          {"prefix/id", "a/b"},
                                                          {"prefix/id", ""},
                                                          {"prefix/id", "a\\b"},
                                                          {"prefix/..", "x"},
                                                          {"prefix//id", "x"},
                                                          {"/prefix", "x"},
                                                          {"prefix/id", "a?b"},
                                                          {"prefix/id", "a%2f"}}) {
        // The bucket is empty, but a missing object would arrive as a failed result and not as an
        // exception, so a throw here means that the name was refused.
        EXPECT_THROW(client.getObjectAsync(container, key, {}), StorageServiceError)
            << container << " " << key;
    }
}

// Follows one request through its life: listed as in flight straight after the call, delivered by
// the next frame, then gone from the registry.
TEST_F(StorageClientTest, ReadsAFileBucketAndDeliversOnTheMainThreadDuringAFrame) {
    std::filesystem::create_directories(bucket_ / "prefix" / "id");
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "prefix" / "id" / "file.pck", "payload"));
    auto client = clientFor("file://" + bucket_.string());
    std::optional<GetObjectResult> result;
    client.getObjectAsync("prefix/id", "file.pck", [&](const GetObjectResult& r) { result = r; });
    auto* d = Dispatcher::current();
    ASSERT_EQ(d->requestsInFlight().size(), 1u);
    // Copied out of the map, because the entry disappears once the request is delivered.
    const std::string key = d->requestsInFlight().begin()->first;
    EXPECT_NE(key.find(client.objectAddress("prefix/id", "file.pck")), std::string::npos);
    EXPECT_EQ(d->progressOf("file.pck"), 0.0f);
    // Cleared so that the file name found next can come only from logRequestsInFlight.
    engine::Log::clear();
    d->logRequestsInFlight();
    EXPECT_TRUE(engine::Log::containsSubstring("file.pck"));
    // The callback must not have run inside getObjectAsync; callers may rely on it coming in a
    // later frame.
    EXPECT_FALSE(result);
    harness_->frame();
    ASSERT_TRUE(result);
    ASSERT_NE(result->response, nullptr);
    EXPECT_EQ(*result->response->responseStream, "payload");
    EXPECT_TRUE(d->requestsInFlight().empty());

    // Emptied so that the second delivery cannot be mistaken for the first. A failed read still
    // calls back, with a null response and a reason in the failure text.
    result.reset();
    client.getObjectAsync("prefix/id", "missing.pck", [&](const GetObjectResult& r) { result = r; });
    harness_->frame();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->response, nullptr);
    EXPECT_FALSE(result->failure.empty());
}

TEST_F(StorageClientTest, TooLargeObjectIsAFailedRead) {
    std::filesystem::create_directories(bucket_ / "p");
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "p" / "big", std::string(5000, 'x')));
    StorageSettings s;
    s.endpoint = "file://" + bucket_.string();
    // The object has 5000 bytes against a limit of 1000, so the read must end as a failure and not
    // as a shortened payload.
    s.maxObjectBytes = 1000;
    StorageClient client(AnonymousIdentityCredentials("", "us-east-1"), s);
    std::optional<GetObjectResult> result;
    client.getObjectAsync("p", "big", [&](const GetObjectResult& r) { result = r; });
    harness_->frames(2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->response, nullptr);
}

TEST_F(StorageClientTest, ReadToAFileLeavesTheWholeFileOrNothing) {
    std::filesystem::create_directories(bucket_ / "p");
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "p" / "small", "payload"));
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "p" / "big", std::string(5000, 'x')));
    StorageSettings s;
    s.endpoint = "file://" + bucket_.string();
    s.maxObjectBytes = 1000;
    StorageClient client(AnonymousIdentityCredentials("", "us-east-1"), s);
    // Neither folder exists yet, so the transfer has to create both of them.
    const auto out = bucket_ / "out" / "folder";
    struct Case {
        std::string key;
        bool ok;
    };
    // One success and two kinds of failure: "small" has 7 bytes and fits the limit of 1000,
    // "missing" has no object, and "big" has 5000 bytes. Only the first may leave a file.
    for (const Case& c : {Case{"small", true}, Case{"missing", false}, Case{"big", false}}) {
        std::optional<GetObjectResult> result;
        client.getObjectToFileAsync("p", c.key, out / c.key, [&](const GetObjectResult& r) { result = r; });
        harness_->frames(2);
        ASSERT_TRUE(result) << c.key;
        EXPECT_EQ(result->response != nullptr, c.ok) << c.key << ": " << result->failure;
        EXPECT_EQ(std::filesystem::exists(out / c.key), c.ok) << c.key;
        // The name with .tmp added must be gone in all three cases, or broken transfers would pile
        // up beside the packages.
        EXPECT_FALSE(std::filesystem::exists(out / (c.key + ".tmp"))) << c.key;
        if (c.ok) {
            EXPECT_EQ(result->response->file, out / c.key);
            EXPECT_EQ(engine::readWholeFile(out / c.key), "payload");
        } else {
            EXPECT_FALSE(result->failure.empty()) << c.key;
        }
    }
}

// Sorted because a directory is listed in no fixed order; a list compared with this one must be
// sorted as well.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A replaced file is deleted off the main thread, so for a moment it has a second name; that name
// never outlives the dispatcher, and one left by a run that died is cleared by the next transfer
// into its folder.
TEST_F(StorageClientTest, ReplacedFilesLeaveNoTrashBehind) {
    std::filesystem::create_directories(bucket_ / "p");
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "p" / "one", "first"));
    ASSERT_TRUE(engine::writeFileAtomically(bucket_ / "p" / "two", "second"));
    const auto out = bucket_ / "out";
    std::filesystem::create_directories(out);
    // Two of these names end in a number and .trash, the form of a leftover, and one of them
    // belongs to a different file. The other three only look alike: no number, a number with a
    // letter in it, and another ending. Those must survive.
    for (const char* name :
         {"target", "target.3.trash", "other.pck.12.trash", "keep.trash", "keep.7a.trash", "keep.7.txt"}) {
        ASSERT_TRUE(engine::writeFileAtomically(out / name, "old"));
    }
    // In the order namesIn gives: "keep.7.txt" comes before "keep.7a.trash" because a dot sorts
    // before a letter.
    const std::vector<std::string> kept = {"keep.7.txt", "keep.7a.trash", "keep.trash", "target"};
    auto client = clientFor("file://" + bucket_.string());
    // Both reads write to the same target, so each one replaces a file that is already there. A
    // failed assertion in here leaves only the lambda, and the test goes on.
    const auto read = [&](const char* key) {
        std::optional<GetObjectResult> result;
        client.getObjectToFileAsync("p", key, out / "target", [&](const GetObjectResult& r) { result = r; });
        harness_->frames(2);
        ASSERT_TRUE(result) << key;
        ASSERT_NE(result->response, nullptr) << result->failure;
    };

    read("one");
    EXPECT_EQ(engine::readWholeFile(out / "target"), "first");
    // The old target goes on the transfer thread, soon after.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deletion happens on another thread and in real time, so running frames would not bring
    // it about. After 10 s the loop gives up, and the comparison below shows which names are left.
    while (namesIn(out) != kept && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(namesIn(out), kept);

    // Shut down straight after a replacement: nothing waits to be deleted any more.
    read("two");
    // There is no waiting after this call, so detach has to finish the pending deletions before it
    // returns. TearDown calls detach a second time, so that must also work with nothing attached.
    Dispatcher::detach();
    EXPECT_EQ(namesIn(out), kept);
    EXPECT_EQ(engine::readWholeFile(out / "target"), "second");
}

TEST(StorageSettingsTest, ReadsTheStorageSection) {
    const auto folder = engine::testing::makeTempFolder("ulo-settings");
    ASSERT_TRUE(engine::writeFileAtomically(folder / "ulo.settings.json", R"({
        "storage": {"endpoint": "file://bucket", "identityPoolId": "us-east-1:0000",
                    "storageRegion": "eu-west-3", "transferBufferBytes": 262144}})"));
    std::string error;
    auto s = readStorageSettings(folder / "ulo.settings.json", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->endpoint,
              "file://" + (std::filesystem::absolute(folder) / "bucket").lexically_normal().generic_string());
    EXPECT_EQ(s->identityPoolId, "us-east-1:0000");
    EXPECT_EQ(s->identityRegion, "us-east-1");
    EXPECT_EQ(s->storageRegion, "eu-west-3");
    EXPECT_EQ(s->transferBufferBytes, 262144u);

    // A wrong type refuses the whole section and names the field by its path; it does not fall
    // back to a default.
    EXPECT_EQ(parseStorageSettings(R"({"storage": {"endpoint": 3}})", folder, &error), std::nullopt);
    EXPECT_EQ(error, "storage.endpoint has the wrong type");
    EXPECT_EQ(parseStorageSettings("not json", folder, &error), std::nullopt);
    EXPECT_EQ(readStorageSettings(folder / "missing.json", &error), std::nullopt);
    // An absolute path is kept as it stands, whatever folder is passed. The error pointer may be
    // left out.
    EXPECT_EQ(parseStorageSettings(R"({"storage": {"endpoint": "file:///abs/b"}})", folder)->endpoint,
              "file:///abs/b");
    std::filesystem::remove_all(folder);
}

TEST(StorageSettingsTest, ShippedSettingsFileReads) {
    std::string error;
    auto s = readStorageSettings(std::filesystem::path(ULO_APP_SETTINGS_DIR) / "ulo.settings.json", &error);
    ASSERT_TRUE(s) << error;
    // Searching from position 0 backwards makes this a test for a prefix. The third slash shows
    // that the path came out absolute.
    EXPECT_EQ(s->endpoint.rfind("file:///", 0), 0u);
}

} // namespace

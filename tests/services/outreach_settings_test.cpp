#include "services/storage/settings.hpp"

#include <gtest/gtest.h>

namespace services_test {
namespace {

using namespace services::storage;

TEST(OutreachSettings, TheDatabaseAndTheCreditsAreReadWithTheirDefaultsAndMistakesAreRefused) {
    const auto none = parseRemoteDatabaseSettings("{}");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->databaseUrl, "file://remote-database");
    EXPECT_TRUE(none->accessToken.empty());

    const auto db = parseRemoteDatabaseSettings(
        R"({"remoteDatabase": {"databaseUrl": "https://db.example.org", "accessToken": "t0k"}})");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->databaseUrl, "https://db.example.org");
    EXPECT_EQ(db->accessToken, "t0k");

    const auto info = parseInformationSettings(R"({"information": {
        "firstContactAddress": "hello@example.org", "secondContactAddress": "press@example.org",
        "credits": [{"id": "MakersWebsite", "name": "Makers", "address": "https://example.org",
                     "action": "Makers website clicked"}]}})");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->credits.size(), 1u);
    EXPECT_EQ(info->credits[0].displayName, "Makers");
    EXPECT_EQ(info->credits[0].action, "Makers website clicked");
    EXPECT_EQ(info->secondContactAddress, "press@example.org");

    std::string error;
    for (const std::string text :
         {R"({"remoteDatabase": {"accessToken": 5}})", R"({"remoteDatabase": []})", "not json"}) {
        EXPECT_FALSE(parseRemoteDatabaseSettings(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    for (const std::string text :
         {R"({"information": {"credits": {}}})", R"({"information": {"credits": [3]}})",
          R"({"information": {"credits": [{"name": "no id"}]}})",
          R"({"information": {"credits": [{"id": "A"}, {"id": "A"}]}})"}) {
        error.clear();
        EXPECT_FALSE(parseInformationSettings(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
} // namespace services_test

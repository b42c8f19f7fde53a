/*
 * Checks that a settings file is read once and then serves its sections from memory. The object is
 * built from a path; each section is then obtained by passing a parser to section(), which hands
 * it the document and puts the file's path before the parser's reason on failure. If the file
 * could not be read, the reason for that is given when a section is asked for.
 */
#include "engine/testing/harness.hpp"
#include "services/storage/settings.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace services_test {
namespace {

using namespace services::storage;

// Gives each test a temporary folder of its own and removes it with its contents afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = engine::testing::makeTempFolder("ulo-settings-file"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path write(const std::string& text) {
        const auto file = folder_ / "ulo.settings.json";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(file) << text;
        return file;
    }
    std::filesystem::path folder_;
};

TEST_F(SettingsFileTest, EverySectionComesFromTheOneReadAndMistakesNameTheFile) {
    // Two sections are valid and the product section is not, since its page address uses plain
    // http. The good ones must still be readable from the same document.
    const auto file = write(R"({"storage": {"endpoint": "file://bucket"},
                                "remoteServices": {"projectId": "ulo-local"},
                                "product": {"storePageUrl": "http://plain.example.org"}})");
    const SettingsFile settings(file);
    std::filesystem::remove(file); // read once: the sections no longer need the file

    // One string serves all three sections. The parsers write their reason into it through the
    // capture, and section() gets the same pointer.
    std::string error;
    const auto storage = settings.section(&error, [&](const SettingsDocument& document) {
        return parseStorageSettings(document, folder_, &error);
    });
    ASSERT_TRUE(storage) << error;
    // The relative "bucket" is resolved against the folder given to the parser, not against the
    // working directory.
    EXPECT_EQ(storage->endpoint, "file://" + (folder_ / "bucket").lexically_normal().generic_string());
    const auto project = settings.section(&error, [&](const SettingsDocument& document) {
        return parseRemoteServicesSettings(document, &error);
    });
    ASSERT_TRUE(project) << error;
    EXPECT_EQ(project->projectId, "ulo-local");

    EXPECT_FALSE(settings.section(
        &error, [&](const SettingsDocument& document) { return parseProductSettings(document, &error); }));
    // The parser's reason alone would not say which file is wrong, hence the path in front.
    EXPECT_EQ(error, file.string() + ": product.storePageUrl must be an https address");
}

TEST_F(SettingsFileTest, AMissingFileIsSaidForEachSectionAsTheReadFunctionsSayIt) {
    const auto missing = folder_ / "missing.json";
    // Construction does not fail on a missing file; the failure shows at the first section asked
    // for.
    const SettingsFile settings(missing);
    std::string error;
    EXPECT_FALSE(settings.section(
        &error, [&](const SettingsDocument& document) { return parseReportingSettings(document, &error); }));
    std::string readError;
    EXPECT_FALSE(readReportingSettings(missing, &readError));
    EXPECT_EQ(error, readError);
    // rfind with position 0 tests for a prefix. What follows the colon is left open and not
    // compared.
    EXPECT_EQ(error.rfind("cannot read " + missing.string() + ": ", 0), 0u) << error;
}

} // namespace
} // namespace services_test

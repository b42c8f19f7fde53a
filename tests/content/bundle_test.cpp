// Asset bundles: writer and reader agree, scenes load by plain name while open, bad archives are
// refused with a log line.

#include "engine/assets/asset_bundle.hpp"
#include "engine/assets/bundle_writer.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>
#include <list>
#include <zip.h>

namespace {

// Each test gets a fresh folder and an empty log. The log is shared by the whole process and
// searched for messages, so lines left by an earlier test could satisfy a check by mistake.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = engine::testing::makeTempFolder("ulo-bundle");
        engine::Log::clear();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A zip written with libzip directly, for archives our writer would refuse to make.
    std::filesystem::path rawZip(const std::vector<std::pair<std::string, std::string>>& entries,
                                 bool withIndex = true) {
        const auto path = folder_ / "raw.zip";
        // Each call replaces the same file, so an archive must be opened before the next one is
        // made.
        std::filesystem::remove(path);
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        keep_.clear();
        keep_.emplace_back(R"({"format": "ulo-bundle", "version": 1, "name": "raw"})");
        if (withIndex) {
            // With a last argument of 0, zip_source_buffer() neither copies nor frees the bytes.
            // libzip reads them in zip_close(), so they have to stay alive and in place in keep_
            // until then.
            zip_file_add(z, "bundle.json", zip_source_buffer(z, keep_.back().data(), keep_.back().size(), 0),
                         0);
        }
        for (const auto& [name, bytes] : entries) {
            keep_.push_back(bytes);
            zip_file_add(z, name.c_str(), zip_source_buffer(z, keep_.back().data(), keep_.back().size(), 0),
                         0);
        }
        zip_close(z);
        return path;
    }

    std::filesystem::path folder_;
    // Owns the bytes that libzip points to. It is a list because adding to it never moves the
    // earlier strings; a growing vector would, and the pointers to short strings, which are
    // usually stored inside the object, would dangle.
    std::list<std::string> keep_;
};

TEST_F(BundleTest, WrittenBundleOpensWithItsScenesTemplatesAndPictures) {
    engine::testing::Harness harness;
    engine::BundleWriter writer("ulo_travel_2_amorce_en");
    ASSERT_TRUE(writer.addScene("MapScene2", R"({"objects": [{"name": "Map"}]})"));
    ASSERT_TRUE(writer.addTemplate("Stone", R"({"template": "Stone", "object": {"name": "Stone"}})"));
    ASSERT_TRUE(writer.addPicture("map/background.png", "\x89PNG-bytes"));
    const auto path = folder_ / "ulo_travel_2_amorce_en";
    std::string error;
    ASSERT_TRUE(writer.write(path, &error)) << error;

    auto bundle = engine::AssetBundle::loadFromFile(path);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "ulo_travel_2_amorce_en");
    EXPECT_EQ(bundle->sceneNames(), std::vector<std::string>{"MapScene2"});
    // The harness is asked, not the bundle: opening the bundle is enough for its scenes and
    // templates to be found by plain name, and unload() takes the scenes away again.
    EXPECT_TRUE(harness.scenes().hasScene("MapScene2"));
    ASSERT_TRUE(harness.loadScene("MapScene2"));
    EXPECT_NE(harness.find("Map"), nullptr);
    EXPECT_NE(harness.scenes().instantiate("Stone"), nullptr);
    auto picture = bundle->picture("map/background.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bytes, "\x89PNG-bytes");
    EXPECT_EQ(bundle->picture("map/background.png"), picture); // cached
    // A name that climbs out of the bundle gives null, like a picture that is not there.
    EXPECT_EQ(bundle->picture("../etc/passwd"), nullptr);
    EXPECT_EQ(engine::AssetBundle::allLoadedAssetBundles().size(), 1u);

    bundle->unload(true);
    EXPECT_FALSE(bundle->isLoaded());
    EXPECT_FALSE(harness.scenes().hasScene("MapScene2"));
    EXPECT_EQ(bundle->picture("map/background.png"), nullptr);
    EXPECT_EQ(picture->bytes, "\x89PNG-bytes"); // a holder keeps its own copy
    EXPECT_TRUE(engine::AssetBundle::allLoadedAssetBundles().empty());
}

TEST_F(BundleTest, ManifestListsEachEntry) {
    engine::BundleWriter writer("b");
    writer.addScene("A", "{}");
    const auto manifest = nlohmann::json::parse(writer.manifestText());
    EXPECT_EQ(manifest["name"], "b");
    ASSERT_EQ(manifest["entries"].size(), 1u);
    // The entry name is built from the scene name, and the size counts the bytes of "{}". The
    // manifest does not list itself, so there is one entry.
    EXPECT_EQ(manifest["entries"][0]["name"], "scenes/A.scene.json");
    EXPECT_EQ(manifest["entries"][0]["size"], 2);
    EXPECT_EQ(manifest["entries"][0]["crc32"], 0xa3a6bf43u); // crc32("{}")
}

TEST_F(BundleTest, WriterRefusesBadNames) {
    engine::BundleWriter writer("b");
    // The length 3 keeps the NUL inside the string; without it the name would end there and be a
    // plain "a". "bundle.json" is refused because the writer uses that name for the manifest.
    for (const std::string& name : std::vector<std::string>{"/abs", "a/../b", "a\\b", std::string("a\0b", 3),
                                                            "", "a//b", "bundle.json"}) {
        std::string error;
        EXPECT_FALSE(writer.addEntry(name, "x", &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(writer.addEntry("pictures/ok.png", "x"));
    // A second entry under the same name is refused, even with other bytes.
    EXPECT_FALSE(writer.addEntry("pictures/ok.png", "y"));
}

TEST_F(BundleTest, ArchivesWithBadEntryNamesAreRefused) {
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {"/etc/passwd", "is absolute"},
        {"scenes/../../x", "contains \"..\""},
        {"scenes\\x.scene.json", "contains a backslash"},
        {"C:/x", "is absolute"},
    };
    for (const auto& c : cases) {
        // Needed for each case, since the first and the last expect the same reason and an old
        // line would satisfy the later check.
        engine::Log::clear();
        EXPECT_EQ(engine::AssetBundle::loadFromFile(rawZip({{c.name, "x"}})), nullptr) << c.name;
        EXPECT_TRUE(engine::Log::containsSubstring(c.reason)) << c.name;
        EXPECT_TRUE(engine::Log::containsSubstring("Asset bundle refused: ")) << c.name;
    }
}

TEST_F(BundleTest, NulInsideAStoredNameIsSeenAndRefused) {
    // libzip takes names as C strings and would stop at a NUL, so the archive is made with an X
    // that is replaced afterwards.
    const auto path = rawZip({{"scenes/aXb.scene.json", "{}"}});
    auto bytes = *engine::readWholeFile(path);
    // A zip stores each name twice, in the entry's local header and in the central directory. Both
    // are patched so that they still agree; the length stays the same and no checksum covers the
    // name, so the NUL is the only thing to object to.
    for (std::size_t at = bytes.find("aXb"); at != std::string::npos; at = bytes.find("aXb", at + 1)) {
        bytes[at + 1] = '\0';
    }
    ASSERT_TRUE(engine::writeFileAtomically(path, bytes));
    EXPECT_EQ(engine::AssetBundle::loadFromFile(path), nullptr);
    EXPECT_TRUE(engine::Log::containsSubstring("NUL"));
}

TEST_F(BundleTest, ArchivesOverTheLimitsOrNotBundlesAreRefused) {
    engine::BundleLimits small;
    small.maxEntryBytes = 10;
    EXPECT_EQ(engine::AssetBundle::loadFromFile(rawZip({{"pictures/big.png", std::string(11, 'x')}}), nullptr,
                                                small),
              nullptr);
    EXPECT_TRUE(engine::Log::containsSubstring("more than the 10 an entry may hold"));

    engine::BundleLimits few;
    // bundle.json counts as well, so "a" and "b" make three entries against a limit of two.
    few.maxEntries = 2;
    EXPECT_EQ(engine::AssetBundle::loadFromFile(rawZip({{"a", "1"}, {"b", "2"}}), nullptr, few), nullptr);

    engine::BundleLimits total;
    // The two entries hold 120 bytes together, although each alone stays below 100.
    total.maxTotalBytes = 100;
    EXPECT_EQ(engine::AssetBundle::loadFromFile(
                  rawZip({{"a", std::string(60, 'a')}, {"b", std::string(60, 'b')}}), nullptr, total),
              nullptr);

    // Passing false leaves bundle.json out, so a sound zip without an index is refused.
    EXPECT_EQ(engine::AssetBundle::loadFromFile(rawZip({{"scenes/A.scene.json", "{}"}}, false)), nullptr);
    EXPECT_TRUE(engine::Log::containsSubstring("it has no bundle.json"));

    // Begins with the signature of a zip entry but has no directory after it. Like the missing
    // file below, it gives null and does not throw.
    ASSERT_TRUE(engine::writeFileAtomically(folder_ / "junk", "PK\x03\x04 not really"));
    EXPECT_EQ(engine::AssetBundle::loadFromFile(folder_ / "junk"), nullptr);
    EXPECT_EQ(engine::AssetBundle::loadFromFile(folder_ / "missing"), nullptr);
}

TEST_F(BundleTest, DamagedEntryIsReportedWhenRead) {
    engine::BundleWriter writer("b");
    writer.addScene("A", std::string(4000, 'a'));
    const auto path = folder_ / "b";
    ASSERT_TRUE(writer.write(path));
    auto bytes = *engine::readWholeFile(path);
    // Flip a byte inside the compressed data of the scene (after the local header).
    const auto at = bytes.find("scenes/A.scene.json") + 40;
    // XOR with a value other than zero changes the byte whatever it was.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    ASSERT_TRUE(engine::writeFileAtomically(path, bytes));
    auto bundle = engine::AssetBundle::loadFromFile(path, nullptr);
    // Refusing the damaged file on opening passes too. If it does open, the scene must come back
    // as nullopt with a log line that names the entry, never as altered text.
    if (bundle) {
        EXPECT_EQ(bundle->sceneText("A"), std::nullopt);
        EXPECT_TRUE(engine::Log::containsSubstring("cannot read \"scenes/A.scene.json\""));
    }
}

} // namespace

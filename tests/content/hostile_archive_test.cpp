// Hostile asset bundles and audio packages (tests/content/make_hostile_archives.py writes them into
// the fuzz corpora): each is refused before anything large is allocated, with a reason that names
// the entry; the real content still opens.
#include "audio/engine.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/log.hpp"
#include "engine/testing/harness.hpp"
#include "services/sound.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace content_test {
namespace {

// Feeds prepared archives to the two loaders, engine::AssetBundle and services::Sound, and checks
// both the refusal and the logged reason. One table serves both loaders, and bundles get two
// further cases about their index. The log is cleared before each archive, so a reason left by the
// one before cannot satisfy the check.
const std::filesystem::path kBundles = ULO_BUNDLE_CORPUS_DIR;
const std::filesystem::path kPackages = ULO_PACKAGE_CORPUS_DIR;

// Joins the log into one text for failure messages, so a wrong reason can be read in the test
// output.
std::string logText() {
    std::string out;
    for (const auto& e : engine::Log::entries()) {
        out += e.text + "\n";
    }
    return out;
}

// The reason is matched as a part of a log line. Texts that end in "more than the" stop before the
// limit itself, so the same entry can be used for both loaders.
struct Hostile {
    const char* name;
    const char* reason;
};

// The same hostile entry in a bundle and in a package gives the same kind of reason.
const Hostile kBoth[] = {
    {"declares_1gib", "\"media/big.ogg\" declares 1073741824 bytes, more than the"},
    {"deflate_bomb_1gib", "\"media/zeros.ogg\" declares 1073741824 bytes, more than the"},
    {"deflate_bomb_lying", "\"media/zeros.ogg\" is longer than it says (more than 8388608 bytes)"},
    {"crc_error", "\"media/a.ogg\" is damaged (its CRC does not match)"},
    {"size_4gib", "\"media/a.ogg\" declares a zip64 size"},
    {"nul_in_name", "NUL"},
    {"symlink", "\"media/link.ogg\" is a symbolic link"},
};

TEST(HostileArchive, BundlesAreRefusedWithAReasonNamingTheEntry) {
    engine::testing::Harness harness;
    std::vector<Hostile> cases(std::begin(kBoth), std::end(kBoth));
    // These two concern bundle.json, the index inside a bundle, so they are kept out of the shared
    // table. One declares too much, the other holds 57 bytes where 4194304 are declared.
    cases.push_back({"lying_index_size", "\"bundle.json\" declares 209715200 bytes, more than the"});
    cases.push_back(
        {"index_shorter_than_declared", "\"bundle.json\" is shorter than it says (57 of 4194304 bytes)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::clear();
        const auto path = kBundles / (std::string(c.name) + ".bundle");
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(engine::AssetBundle::loadFromFile(path), nullptr);
        EXPECT_TRUE(harness.loggedSubstring("Asset bundle refused: " + path.string() + ": "));
        EXPECT_TRUE(harness.loggedSubstring(c.reason)) << logText();
        // A refusal must carry a real reason, not the default text of an error that was not set.
        EXPECT_FALSE(harness.loggedSubstring("No error"));
    }
}

TEST(HostileArchive, PackagesAreRefusedWithAReasonNamingTheEntry) {
    engine::testing::Harness harness;
    audio::Engine audio(audio::EngineConfig{});
    services::Sound::install(harness.app(), audio);
    // Packages are then loaded by file name alone, while the log is expected to give the full
    // path.
    services::Sound::addBasePath(kPackages);
    for (const auto& c : kBoth) {
        SCOPED_TRACE(c.name);
        engine::Log::clear();
        const std::string file = std::string(c.name) + ".pck";
        EXPECT_FALSE(services::Sound::loadFilePackage(file));
        EXPECT_TRUE(harness.loggedSubstring("cannot load package \"" + (kPackages / file).string() + "\": "));
        EXPECT_TRUE(harness.loggedSubstring(c.reason)) << logText();
        EXPECT_FALSE(services::Sound::loadBank("SoundBank_Hostile"))
            << "nothing of a refused package is used";
    }
    // Ends the service while the harness and the audio engine it was given still exist; both are
    // destroyed when the test returns.
    services::Sound::uninstall();
}

} // namespace
} // namespace content_test

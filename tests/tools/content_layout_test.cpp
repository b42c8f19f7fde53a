// The bucket holds exactly the files of the 42 packages at prefix/id/file name, and every bank and
// bundle in it (and in the built-in content) opens with the project's own readers.
#include "audio/engine.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "tools_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;
using tools_test::ExpectedPackage;

namespace {

// Warnings and errors of the audio engine, which must stay silent on our own content.
struct Complaints {
    std::vector<std::string> lines;
    // The sink keeps a pointer to this object, so the object must stay in place and outlive any
    // engine that logs to it.
    audio::LogSink sink() {
        return [this](audio::LogLevel level, std::string_view line) {
            if (level >= audio::LogLevel::Warning) {
                lines.emplace_back(line);
            }
        };
    }
};

std::vector<std::string> bankEvents(const std::string& bankText) {
    std::vector<std::string> names;
    const nlohmann::json bank = nlohmann::json::parse(bankText);
    for (const auto& e : bank.at("events")) {
        // An unnamed event leaves an empty string, so the list is as long as the bank's; the
        // caller skips the blanks.
        names.push_back(e.contains("name") ? e.at("name").get<std::string>() : std::string());
    }
    return names;
}

// The core package and its bank, which every other bank stands beside.
::testing::AssertionResult loadCore(audio::Engine& engine) {
    engine.addBasePath(tools_test::coreAudioDir());
    // The package goes first and the bank is only tried once it has loaded.
    if (!engine.loadFilePackage("ULO_CORE_EN.pck") || !engine.loadBank("SoundBank_Ulo_Core.bnk")) {
        return ::testing::AssertionFailure() << "the core audio does not load";
    }
    return ::testing::AssertionSuccess();
}

// Loads the package with only the core beside it and posts every event of its bank: none may
// find a medium missing, so each package stands on its own.
void checkAudioPackage(const fs::path& folder, const std::string& file, const std::string& bank) {
    SCOPED_TRACE(file);
    // Declared before the engine and so destroyed after it: the sink can still be called while the
    // engine shuts down.
    Complaints complaints;
    audio::EngineConfig config;
    config.logSink = complaints.sink();
    audio::Engine engine(config);
    ASSERT_TRUE(loadCore(engine));
    engine.addBasePath(folder);
    ASSERT_TRUE(engine.loadFilePackage(file));
    ASSERT_TRUE(engine.loadBank(bank));
    // The event names come from the bank's JSON inside the package file, not from the engine, so
    // the test asks for what the bank lists and not for what the engine chose to keep.
    const std::vector<std::string> events = bankEvents(tools_test::zipEntry(folder / file, bank));
    EXPECT_FALSE(events.empty());
    audio::ObjectId object = 1;
    for (const std::string& name : events) {
        if (!name.empty()) {
            // Each named event is posted on an object id of its own, counting up from 1, so that
            // no two events share an object. A result of 0 counts as a refused post.
            EXPECT_NE(engine.postEvent(name, object++), 0u) << name;
        }
    }
    // The engine runs a tenth of a second before the complaints are read, so that warnings raised
    // while it advances count as well as those raised on posting.
    engine.advance(0.1);
    // The message is only built when the check fails, which means there is a line, so front() is
    // never called on an empty vector.
    EXPECT_TRUE(complaints.lines.empty()) << complaints.lines.front();
}

} // namespace

// Sets are compared for equality at both levels, folders and files, so a stray file fails the test
// just as a missing one does.
TEST(ContentLayout, BucketHoldsExactlyTheFilesOfTheFortyTwoPackages) {
    const std::vector<ExpectedPackage> packages = tools_test::expectedPackages();
    ASSERT_EQ(packages.size(), 42u);
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(tools_test::bucketRoot())) {
        folders.insert(entry.path().filename().string());
    }
    std::set<std::string> expectedFolders;
    for (const ExpectedPackage& p : packages) {
        expectedFolders.insert(p.id);
        std::set<std::string> expected;
        for (const std::string& b : p.bundles) {
            expected.insert(b);
            expected.insert(b + ".manifest");
        }
        // Only the package file is expected in the folder; the bank's name is left aside because
        // the bank lies inside the package.
        for (const auto& [file, bank] : p.audio) {
            expected.insert(file);
        }
        std::set<std::string> found;
        // A missing package folder makes the iterator throw, which ends the test here before the
        // folder sets are compared.
        for (const auto& entry : fs::directory_iterator(tools_test::bucketRoot() / p.id)) {
            found.insert(entry.path().filename().string());
            EXPECT_GT(entry.file_size(), 0u) << entry.path();
        }
        EXPECT_EQ(found, expected) << p.id;
    }
    EXPECT_EQ(folders, expectedFolders);
}

TEST(ContentLayout, EveryPackageBankLoadsAndPlaysWithItsOwnMedia) {
    for (const ExpectedPackage& p : tools_test::expectedPackages()) {
        for (const auto& [file, bank] : p.audio) {
            // Each call builds a new engine, so media loaded for one package cannot hide a gap in
            // the next.
            checkAudioPackage(tools_test::bucketRoot() / p.id, file, bank);
        }
    }
}

TEST(ContentLayout, BuiltInAudioLoadsItsBanks) {
    checkAudioPackage(tools_test::coreAudioDir(), "ULO_TRAVEL_1_TIMER_01_CORE.pck",
                      "SoundBank_Ulo_Voyage_01_Timer_01_Core.bnk");
    // The core bank itself: its events play with nothing else loaded.
    Complaints complaints;
    audio::EngineConfig config;
    config.logSink = complaints.sink();
    audio::Engine engine(config);
    ASSERT_TRUE(loadCore(engine));
    // One event is posted by its number and the next by its name, so both ways of addressing an
    // event are tried.
    EXPECT_NE(engine.postEvent(audio::EventId{4012024604u}, 1), 0u);
    EXPECT_NE(engine.postEvent("Play_MUS_1MM_Ecran_Principal", 1), 0u);
    engine.advance(0.1);
    EXPECT_TRUE(complaints.lines.empty()) << complaints.lines.front();
}

TEST(ContentLayout, TravelBundlesOpenWithTheirMapSceneInTheFirstHalf) {
    for (const ExpectedPackage& p : tools_test::expectedPackages()) {
        for (std::size_t half = 0; half < p.bundles.size(); ++half) {
            const fs::path path = tools_test::bucketRoot() / p.id / p.bundles[half];
            SCOPED_TRACE(path.string());
            auto bundle = engine::AssetBundle::loadFromFile(path);
            ASSERT_NE(bundle, nullptr);
            const std::vector<std::string> scenes = bundle->sceneNames();
            const bool hasMap = std::find(scenes.begin(), scenes.end(), p.mapScene) != scenes.end();
            // The equality checks both ways: bundle 0 must hold the map scene, and a bundle at
            // index 1 must not.
            EXPECT_EQ(hasMap, half == 0);
            bool hasPicture = false;
            for (const std::string& entry : bundle->entryNames()) {
                hasPicture = hasPicture || entry.starts_with("pictures/");
            }
            EXPECT_TRUE(hasPicture);
            if (half == 0) {
                // The picture is asked for while the bundle is still loaded; after the unload
                // below only the path is used.
                EXPECT_NE(bundle->picture("map_background.png"), nullptr);
            }
            bundle->unload(true);
            EXPECT_GT(fs::file_size(path.string() + ".manifest"), 0u);
        }
    }
}

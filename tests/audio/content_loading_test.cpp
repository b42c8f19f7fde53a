/*
 * Checks how packages and banks are found, loaded, replaced and unloaded. writePackage() puts a
 * bank and its media into a package file, loadFilePackage() makes that content available, and
 * loadBank() then makes the events of a bank postable, so the package has to be loaded first
 * unless the bank lies loose in a base path. Most tests tell which bank was loaded by the marker
 * label that arrives.
 */
#include "audio_fixture.hpp"

#include <chrono>
#include <fstream>
#include <thread>

namespace audio_test {
namespace {

// Builds a bank that needs no media: posting the event gives the label back after 0.1 s. The label
// also names the timeline, so "a" is played through "T_a".
BankWriter markerBank(const std::string& event, const std::string& label) {
    BankWriter bank;
    bank.timeline("T_" + label, 0.2, {}, {{0.1, label}}).event(event, {{"play", "T_" + label}});
    return bank;
}

using ContentLoadingTest = AudioFixture;

TEST_F(ContentLoadingTest, BanksLoadOnceAndUnloadQuietly) {
    loadContent(markerBank("Play_A", "a"));
    EXPECT_TRUE(engine_->loadBank("Test.bnk"));
    engine_->unloadBank("Never_Loaded.bnk");
    // The streamed text is evaluated only when the check fails, so log_[0] is not read while log_
    // is empty.
    EXPECT_TRUE(log_.empty()) << log_[0].text;
    engine_->unloadBank("Test.bnk");
    engine_->unloadBank("Test.bnk");
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(engine_->isBankLoaded("Test.bnk"));
    // Unloading a bank leaves its package in place, so the bank can be loaded again without
    // another loadFilePackage().
    EXPECT_TRUE(engine_->loadBank("Test.bnk")) << "the package is still loaded";
    EXPECT_NE(engine_->postEvent("Play_A", kObject), 0u);
}

TEST_F(ContentLoadingTest, TheNewestBasePathIsSearchedFirst) {
    auto older = folder_ / "older";
    auto newer = folder_ / "newer";
    std::filesystem::create_directories(older);
    std::filesystem::create_directories(newer);
    writePackage("older/Pack.pck", "Pack.bnk", markerBank("Play", "old"), {});
    writePackage("newer/Pack.pck", "Pack.bnk", markerBank("Play", "new"), {});
    engine_->addBasePath(older);
    engine_->addBasePath(newer);
    ASSERT_TRUE(engine_->loadFilePackage("Pack.pck"));
    ASSERT_TRUE(engine_->loadBank("Pack.bnk"));
    postRecorded("Play", kCallbackMarker);
    run(0.3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"new"}));
}

TEST_F(ContentLoadingTest, APackageReadAheadIsTakenByItsLoadUnlessTheFileChangedSince) {
    writePackage("Ahead.pck", "Ahead.bnk", markerBank("Play", "ahead"), {});
    Engine::readPackageAhead(folder_ / "Ahead.pck");
    ASSERT_TRUE(engine_->loadFilePackage("Ahead.pck"));
    ASSERT_TRUE(engine_->loadBank("Ahead.bnk"));
    postRecorded("Play", kCallbackMarker);
    run(0.3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"ahead"}));

    writePackage("Changed.pck", "Changed.bnk", markerBank("Play_Changed", "before"), {});
    Engine::readPackageAhead(folder_ / "Changed.pck");
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the worker has read the first file
    // The new label is longer than "before", so the bank's text changes in length as well as in
    // content, and the pause above separates the two write times.
    writePackage("Changed.pck", "Changed.bnk", markerBank("Play_Changed", "after the change"), {});
    ASSERT_TRUE(engine_->loadFilePackage("Changed.pck"));
    ASSERT_TRUE(engine_->loadBank("Changed.bnk"));
    // "ahead" from the first half is still recorded and would show up in labels().
    delivered_.clear();
    postRecorded("Play_Changed", kCallbackMarker);
    run(0.3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"after the change"}));
}

TEST_F(ContentLoadingTest, ALooseBankIsFoundThroughTheBasePaths) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadBank() reads it.
    std::ofstream(folder_ / "Loose.bnk") << markerBank("Play_Loose", "loose").text();
    ASSERT_TRUE(engine_->loadBank("Loose.bnk"));
    EXPECT_NE(engine_->postEvent("Play_Loose", kObject), 0u);
}

TEST_F(ContentLoadingTest, MissingFilesAreLoggedByName) {
    EXPECT_FALSE(engine_->loadFilePackage("Nowhere.pck"));
    EXPECT_FALSE(engine_->loadBank("Nowhere.bnk"));
    EXPECT_EQ(countLogContaining("Nowhere.pck"), 1u);
    EXPECT_EQ(countLogContaining("Nowhere.bnk"), 1u);
}

TEST_F(ContentLoadingTest, BanksInAPackageFindMediaInAnother) {
    BankWriter bank;
    bank.sound("Tone", "shared/tone.ogg", "music").event("Play_Tone", {{"play", "Tone"}});
    // This package is here for its media alone; its empty bank is not loaded. The sound in the
    // other package refers to the medium by its entry name, "shared/tone.ogg".
    writePackage("Media.pck", "Unused.bnk", BankWriter{}, {{"shared/tone.ogg", toneMedia()}});
    writePackage("Banks.pck", "Banks.bnk", bank, {});
    ASSERT_TRUE(engine_->loadFilePackage("Media.pck"));
    ASSERT_TRUE(engine_->loadFilePackage("Banks.pck"));
    ASSERT_TRUE(engine_->loadBank("Banks.bnk"));
    postRecorded("Play_Tone");
    run(0.7);
    EXPECT_EQ(labels(), (std::vector<std::string>{"<end>"}));
    EXPECT_GT(rms(0.1, 0.4), 0.1);
    EXPECT_EQ(countLog(LogLevel::Warning), 0u);
}

} // namespace
} // namespace audio_test

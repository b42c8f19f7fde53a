// A save file that cannot be read, and saves that cannot be written: nothing is lost either way.
#include "core_fixture.hpp"
#include "engine/platform.hpp"

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace core;

namespace {

// A complete, valid save in which one volume differs from its default, so a test can tell whether
// the file was used.
std::string validFileWithVoices(float voices) {
    SaveContext c;
    c.m_voicesVolume = voices;
    return engine::recordToText(c);
}

TEST_F(CoreTest, UnreadableFileIsKeptAsideAndStartUpGoesOnWithDefaults) {
    std::string bitFlipped = validFileWithVoices(0.5f);
    // The text starts with '{', 0x7B. Flipping bit 0x40 makes it 0x3B, a ';', so a single bit is
    // enough to spoil the whole file.
    bitFlipped[0] = static_cast<char>(bitFlipped[0] ^ 0x40);
    const std::string valid = validFileWithVoices(0.5f);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"zero-filled", std::string(64, '\0')},
        {"bit-flipped", bitFlipped},
        {"not an object", "[1, 2, 3]"},
        {"null", "null"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        GameManager::ResetForTests();
        // The prefix also matches the kept copies, so the copy from the case before goes too.
        // Otherwise the count of one below would fail from the second case on.
        for (const auto& old : filesStartingWith("SavedData.json")) {
            std::filesystem::remove(old);
        }
        engine::Log::clear();
        writeSave(bytes);

        gm().init();
        EXPECT_TRUE(gm().IsInit()) << "start-up goes on";
        // The default is 0.75 and the spoiled files were made with 0.5, so nothing may be taken
        // over from a file that is only partly good.
        EXPECT_FLOAT_EQ(gm().GetVoicesVolume(), 0.75f);
        EXPECT_EQ(gm().GetTravelStepState(0, 0), TravelStepState::E_AVAILABLE);

        const auto kept = filesStartingWith("SavedData.json.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        // "?" stands for a copy that cannot be read. An empty string would not do, because it
        // equals the bytes of the first case.
        EXPECT_EQ(engine::readWholeFile(kept[0]).value_or("?"), bytes) << "kept byte for byte";
        EXPECT_TRUE(harness.loggedSubstring(savePath().string() + " could not be read"));
        EXPECT_TRUE(harness.loggedSubstring("kept as " + kept[0].string()));

        gm().SetTravelStepState(0, 1, TravelStepState::E_AVAILABLE);
        EXPECT_TRUE(engine::recordFromText<SaveContext>(readSave())) << "the next save writes a good file";
        EXPECT_EQ(filesStartingWith("SavedData.json.unreadable-").size(), 1u) << "the kept file stays";
    }
}

TEST_F(CoreTest, MembersThatDoNotFitKeepTheirDefaultAndACopyIsKept) {
    // The first member has the wrong type and the last is far beyond a 32-bit integer, while the
    // one between them is good. A bad member must not cost the good one.
    const std::string bytes =
        R"({"m_musicVolume": "loud", "m_voicesVolume": 0.25, "m_GrandNordSaisonCount": 1e99})";
    writeSave(bytes);
    gm().init();
    EXPECT_FLOAT_EQ(gm().GetMusicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(gm().GetVoicesVolume(), 0.25f) << "what fits is read";
    EXPECT_EQ(gm().m_GrandNordSaisonCount(), 0);
    const auto kept = filesStartingWith("SavedData.json.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(engine::readWholeFile(kept[0]).value_or("?"), bytes);
    EXPECT_EQ(readSave(), bytes) << "the original stays until the next save";
    EXPECT_TRUE(harness.loggedSubstring("m_musicVolume"));
    EXPECT_TRUE(harness.loggedSubstring("m_GrandNordSaisonCount"));
}

TEST_F(CoreTest, FailedSaveKeepsTheOldFileAndTheNextSaveWritesEverything) {
    gm().init();
    gm().SetTravelStepState(1, 1, TravelStepState::E_AVAILABLE);
    const std::string before = readSave();

    // The temporary file cannot be made (a folder has its name), whoever runs the test.
    const auto blocker = std::filesystem::path(savePath().string() + ".tmp");
    std::filesystem::create_directory(blocker);
    // Both changes fail to reach the disk and stay in memory. The later SetWasShown is a third
    // change, and its save must carry all three.
    gm().SetMusicVolume(0.5f);
    gm().IncrementTravelStepPlayCount(1, 0);
    EXPECT_EQ(readSave(), before) << "the old file is whole";
    EXPECT_TRUE(harness.loggedSubstring("Could not save " + savePath().string()));
    EXPECT_FLOAT_EQ(gm().GetMusicVolume(), 0.5f) << "the record in memory keeps the change";
    EXPECT_EQ(gm().GetTravelStepPlayCount(1, 0), 1);

    std::filesystem::remove(blocker);
    gm().SetWasShown(1, 0);
    const auto written = engine::recordFromText<SaveContext>(readSave());
    ASSERT_TRUE(written);
    EXPECT_FLOAT_EQ(written->m_musicVolume, 0.5f);
    EXPECT_EQ(written->m_travelSaveDataArray[1].m_travelStepSaveDataArray[0].m_playCount, 1);
    EXPECT_TRUE(written->m_travelSaveDataArray[1].m_travelStepSaveDataArray[0].m_wasShown);
}

// Runs a save without the right to write in the data folder and answers whether it failed with the
// expected log line. As root, folder permissions do not stop a write, so a child process that drops
// to "nobody" meets them like any user does.
bool saveFailsWithoutWriteRights(const std::function<void()>& save, const std::string& expectedLog) {
    if (::geteuid() != 0) {
        const std::filesystem::path folder = engine::Platform::persistentDataPath();
        ::chmod(folder.c_str(), 0555);
        save();
        ::chmod(folder.c_str(), 0755);
        return engine::Log::containsSubstring(expectedLog);
    }
    // The child works on a copy of the process, so its change to the manager and its log lines do
    // not reach the parent. The exit status is the one answer that comes back.
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The group goes first: once the process has given up root it may no longer change its
        // group.
        const bool dropped = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && ::geteuid() == nobody;
        // If the rights could not be dropped the save is skipped and the child reports failure,
        // since a save as root would prove nothing. It leaves through _exit, which skips the exit
        // handlers inherited from the test program.
        if (dropped) {
            save();
        }
        ::_exit(dropped && engine::Log::containsSubstring(expectedLog) ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a crash of the child and a non-zero exit all answer false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST_F(CoreTest, SaveIntoAReadOnlyFolderLosesNothing) {
    gm().init();
    gm().SetTravelStepState(2, 1, TravelStepState::E_AVAILABLE);
    const std::string before = readSave();
    EXPECT_TRUE(saveFailsWithoutWriteRights([] { GameManager::Instance().SetAmbiancesVolume(0.1f); },
                                            "Could not save " + savePath().string()));
    EXPECT_EQ(readSave(), before) << "the old file is whole";
    EXPECT_TRUE(filesStartingWith("SavedData.json.tmp").empty());
    // The value must not be 0.1 again. Without root the failed save ran in this process, so 0.1 is
    // already in the record, and storing it again would count as no change.
    gm().SetAmbiancesVolume(0.2f);
    EXPECT_NE(readSave().find("\"m_ambiancesVolume\": 0.2,"), std::string::npos);
}

TEST_F(CoreTest, DataFolderThatCannotExistIsReportedNotFatal) {
    const auto file = harness.dataFolder() / "plain-file";
    // A plain file stands where a parent folder is needed, so the folder below it cannot be
    // created. This holds for root as well, and no change of permissions is needed.
    std::ofstream(file) << "x";
    engine::Platform::setPersistentDataPath(file / "data");
    gm().init();
    gm().SetVoicesVolume(0.3f);
    EXPECT_TRUE(harness.loggedSubstring("Could not save " + (file / "data" / "SavedData.json").string()));
    EXPECT_FLOAT_EQ(gm().GetVoicesVolume(), 0.3f);
}

TEST_F(CoreTest, SavesLeaveNoTemporaryFileBehind) {
    gm().init();
    for (int i = 0; i < 3; ++i) {
        gm().IncrementTravelStepPlayCount(0, 0);
    }
    EXPECT_EQ(filesStartingWith("SavedData.json").size(), 1u);
}

} // namespace

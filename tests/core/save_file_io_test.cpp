// The save file under I/O faults: every open, read, write, fsync and rename along the load and save
// paths failed in turn; errors at start-up that last; lists longer than their bounds.
#include "core/file_io.hpp"
#include "core/file_system.hpp"
#include "core_fixture.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

using namespace core;

namespace {

// The values index both the call counters and kOpNames, so a new kind goes before OpCount and its
// name at the same place in the list.
enum Op { Open, Read, Write, Fsync, Rename, OpCount };
constexpr std::array<const char*, OpCount> kOpNames = {"open", "read", "write", "fsync", "rename"};

// Fails the Nth call of one kind (or every call on a path), and reads in small pieces so a load
// takes several reads and a fault can land in the middle of the file.
class FaultyIo : public FileIo {
public:
    // Chooses the kind of call that may fail. It has no effect until failAt or failPathPart is
    // set, so a default FaultyIo merely records calls.
    Op failOp = Open;
    int failAt = 0;           // 1-based; 0: never by count
    std::string failPathPart; // every call of failOp on a path containing this fails
    int error = EIO;
    // Calls seen of each kind, counted whether they fail or not.
    std::array<int, OpCount> calls{};
    // Set once a fault has been delivered. A test that raises failAt step by step reads it to
    // learn that it has gone past the last call.
    bool fired = false;
    std::vector<std::string> sequence; // "open <path>", "fsync", "rename"

    int open(const char* path, int flags, mode_t mode) override {
        sequence.push_back(std::string("open ") + path);
        const int fd = fail(Open, path) ? -1 : FileIo::open(path, flags, mode);
        // The later calls bring a descriptor and no path, so the path is remembered here. When the
        // system hands out the same number again, the new path replaces the old one.
        if (fd >= 0) {
            paths_[fd] = path;
        }
        return fd;
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        // At most 4096 bytes are passed on per call: a file of 10000 bytes arrives as 4096, 4096
        // and 1808.
        return fail(Read, paths_[fd]) ? -1 : FileIo::read(fd, buffer, std::min<std::size_t>(size, 4096));
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        return fail(Write, paths_[fd]) ? -1 : FileIo::write(fd, buffer, size);
    }
    int fsync(int fd) override {
        sequence.push_back("fsync " + paths_[fd]);
        return fail(Fsync, paths_[fd]) ? -1 : FileIo::fsync(fd);
    }
    int rename(const char* from, const char* to) override {
        sequence.push_back("rename");
        // The fault is matched against the target name and not the temporary one.
        return fail(Rename, to) ? -1 : FileIo::rename(from, to);
    }

private:
    bool fail(Op op, const std::string& path) {
        ++calls[op];
        // Equality makes this a single fault: with failAt = 2 the first call passes, the second
        // fails and the third passes again, so a retry can succeed.
        const bool byCount = failAt > 0 && op == failOp && calls[op] == failAt;
        // A fault by path lasts, so retries fail as well. The side file's name contains the main
        // file's name and would match too, so ".recovered" is excluded to keep that file usable.
        const bool byPath = !failPathPart.empty() && op == failOp &&
                            path.find(failPathPart) != std::string::npos &&
                            path.find(".recovered") == std::string::npos;
        if (byCount || byPath) {
            fired = true;
            // Set just before the -1 is returned, as a failing system call does. The start-up test
            // finds this error's text in the log.
            errno = error;
            return true;
        }
        return false;
    }
    std::map<int, std::string> paths_;
};

class SaveFileIoTest : public CoreTest {
protected:
    // Progress worth keeping: travel 3 open to step 2, a played step, a chosen music volume.
    static std::string oldProgress() {
        SaveContext c;
        c.m_musicVolume = 0.3f;
        c.m_travelSaveDataArray[3].m_travelStepSaveDataArray[2].m_stepState = TravelStepState::E_AVAILABLE;
        c.m_travelSaveDataArray[3].m_travelStepSaveDataArray[0].m_playCount = 9;
        return engine::recordToText(c);
    }
    // The prefix covers the main file and all files named after it, including side files and kept
    // copies. The log is cleared last, so the checks see lines from the run alone.
    void freshStart(const std::string& mainFile) {
        GameManager::ResetForTests();
        for (const auto& f : filesStartingWith("SavedData.json")) {
            std::filesystem::remove(f);
        }
        writeSave(mainFile);
        engine::Log::clear();
    }
    static std::size_t linesContaining(std::string_view fragment) {
        std::size_t n = 0;
        for (const auto& e : engine::Log::entries()) {
            // Counts log entries and not occurrences: an entry that contains the fragment twice
            // adds one.
            n += e.text.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    static std::optional<SaveContext> parse(const std::string& text) {
        return engine::recordFromText<SaveContext>(text);
    }
    static bool keepsOldProgress(const SaveContext& c) {
        // The size is checked first because the next conditions index travel 3. The music volume
        // is left out, since run() changes it.
        return c.m_travelSaveDataArray.size() == 7 &&
               c.m_travelSaveDataArray[3].m_travelStepSaveDataArray[2].m_stepState ==
                   TravelStepState::E_AVAILABLE &&
               c.m_travelSaveDataArray[3].m_travelStepSaveDataArray[0].m_playCount == 9;
    }
    // The run: start, then two saving changes.
    static void run() {
        // With oldProgress() on disk, the file passes through three states of plays and music: 0
        // and 0.3, then 1 and 0.3, then 1 and 0.6. The fault test accepts exactly these.
        gm().init();
        gm().IncrementTravelStepPlayCount(0, 0);
        gm().SetMusicVolume(0.6f);
    }
};

TEST_F(SaveFileIoTest, EveryFaultAlongLoadAndSaveLeavesAWholeFileAndLosesNothing) {
    int injections = 0;
    std::string perKind;
    for (int op = 0; op < OpCount; ++op) {
        int before = injections;
        // The number of calls is not known beforehand, so the loop has no bound of its own. If a
        // run makes five writes, n = 1 to 5 each hit one of them, and n = 6 hits nothing and ends
        // the loop.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(kOpNames[static_cast<std::size_t>(op)]) + " #" + std::to_string(n));
            freshStart(oldProgress());
            FaultyIo io;
            io.failOp = static_cast<Op>(op);
            io.failAt = n;
            {
                // The faulty calls are in place for the run alone. The checks below and the final
                // save go through the normal ones.
                ScopedFileIo installed(io);
                run();
            }
            if (!io.fired) {
                perKind += std::string(perKind.empty() ? "" : ", ") + kOpNames[static_cast<std::size_t>(op)] +
                           " " + std::to_string(injections - before);
                break; // past the last call of this kind
            }
            ++injections;
            ASSERT_TRUE(gm().IsInit());
            // A passing read error must not lead to defaults: the next save would then write them
            // over the player's progress.
            EXPECT_TRUE(keepsOldProgress(gm().GetSaveContext())) << "progress in memory was reset";

            // On disk: the old progress, the state after the first save, or after the second; whole.
            const auto onDisk = parse(readSave());
            ASSERT_TRUE(onDisk) << "the file on disk is not whole";
            EXPECT_TRUE(keepsOldProgress(*onDisk));
            const int plays = onDisk->m_travelSaveDataArray[0].m_travelStepSaveDataArray[0].m_playCount;
            const float music = onDisk->m_musicVolume;
            // No plays together with music at 0.6 is not accepted, because the second save writes
            // the complete record and so includes the play.
            EXPECT_TRUE((plays == 0 && music == 0.3f) || (plays == 1 && music == 0.3f) ||
                        (plays == 1 && music == 0.6f))
                << plays << " " << music;
            EXPECT_TRUE(filesStartingWith("SavedData.json.unreadable").empty())
                << "a good file was moved aside";
            EXPECT_TRUE(filesStartingWith("SavedData.json.tmp").empty());

            // Nothing lost: the next save, fault-free, writes every change of the run.
            ASSERT_TRUE(gm().SaveTravelData());
            const auto after = parse(readSave());
            ASSERT_TRUE(after);
            EXPECT_TRUE(keepsOldProgress(*after));
            EXPECT_EQ(after->m_travelSaveDataArray[0].m_travelStepSaveDataArray[0].m_playCount, 1);
            EXPECT_FLOAT_EQ(after->m_musicVolume, 0.6f);
        }
    }
    std::cout << "fault injections along load and save: " << injections << " (" << perKind << ")\n";
    // Guards against a test that passes without testing: if the code stopped calling FileIo, no
    // fault would fire and the loops would end at once.
    EXPECT_GE(injections, 15);
}

TEST_F(SaveFileIoTest, LastingReadErrorAtStartUpLeavesTheFileAndSavesBesideIt) {
    struct Case {
        const char* name;
        Op op;
        int error;
    };
    const std::vector<Case> cases = {
        {"EIO on open", Open, EIO},
        {"EMFILE on open", Open, EMFILE},
        {"EACCES on open", Open, EACCES},
        {"EIO on read", Read, EIO},
    };
    const auto side = std::filesystem::path(savePath().string() + ".recovered");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = oldProgress();
        freshStart(old);
        FaultyIo io;
        io.failOp = c.op;
        // Matching by path makes the error last through every retry, unlike the single faults of
        // the test above.
        io.failPathPart = "SavedData.json";
        io.error = c.error;
        {
            ScopedFileIo installed(io);
            run();
        }
        // The content may be perfectly good and merely out of reach, so the file is neither
        // overwritten nor moved aside, as one with spoiled content would be.
        EXPECT_EQ(readSave(), old) << "the file that could not be read is untouched";
        EXPECT_TRUE(filesStartingWith("SavedData.json.unreadable").empty());
        EXPECT_FLOAT_EQ(gm().GetMusicVolume(), 0.6f) << "the run goes on";
        const auto saved = parse(engine::readWholeFile(side).value_or(""));
        ASSERT_TRUE(saved) << "this run's saves go to the side file";
        EXPECT_FLOAT_EQ(saved->m_musicVolume, 0.6f);
        EXPECT_TRUE(harness.loggedSubstring(savePath().string() + " could not be read (cannot " +
                                            (c.op == Open ? "open" : "read") + ": " +
                                            std::strerror(c.error)));
        EXPECT_TRUE(harness.loggedSubstring("this run saves to " + side.string()));

        // A second start that still cannot read it goes on from the side file, not from defaults.
        GameManager::ResetForTests();
        {
            // The same faults are installed again, so the main file is still out of reach. The 0.6
            // can come only from the side file, because the main file holds 0.3 and the default is
            // 0.75.
            ScopedFileIo installed(io);
            gm().init();
        }
        EXPECT_FLOAT_EQ(gm().GetMusicVolume(), 0.6f);

        // A later start that reads the file uses it.
        GameManager::ResetForTests();
        engine::Log::clear();
        gm().init();
        // 0.3 is the main file's value and 0.6 the side file's. Once the main file can be read it
        // wins, and the side file is mentioned in the log and not merged.
        EXPECT_FLOAT_EQ(gm().GetMusicVolume(), 0.3f);
        EXPECT_TRUE(keepsOldProgress(gm().GetSaveContext()));
        EXPECT_TRUE(harness.loggedSubstring(side.string() + " is left from a run"));
        gm().SetVoicesVolume(0.4f);
        EXPECT_FLOAT_EQ(parse(readSave())->m_voicesVolume, 0.4f) << "and saves to it again";
    }
}

TEST_F(SaveFileIoTest, ReadErrorPartWayIsNeverTakenAsTheWholeFile) {
    // A file of several reads; the third read fails, every attempt.
    SaveContext big;
    for (auto& t : big.m_travelSaveDataArray) {
        t.m_travelStepSaveDataArray[0].m_playCount = 3;
    }
    const std::string text = engine::recordToText(big);
    // The text must be longer than three pieces of 4096 bytes, so that the third read falls inside
    // the file and not at its end.
    ASSERT_GT(text.size(), 3u * 4096u);
    freshStart(text);
    struct ThirdReadFails : FaultyIo {
        ssize_t read(int fd, void* buffer, std::size_t size) override {
            // The counter runs on across attempts. Reads 3, 6 and 9 fail, so each attempt gets two
            // good pieces and then an error, which makes nine reads for three attempts.
            if (++reads % 3 == 0) {
                errno = EIO;
                return -1;
            }
            return FaultyIo::read(fd, buffer, size);
        }
        int reads = 0;
    } io;
    {
        ScopedFileIo installed(io);
        gm().init();
    }
    EXPECT_EQ(io.reads, 9) << "three attempts";
    EXPECT_EQ(readSave(), text);
    // If the first 8192 bytes were taken for the whole file, they would not parse, and a good file
    // would be put aside as unreadable.
    EXPECT_TRUE(filesStartingWith("SavedData.json.unreadable").empty());
}

TEST_F(SaveFileIoTest, FolderIsSyncedAfterTheRename) {
    gm().init();
    // No fault is set; the object serves to record the order of calls. It is installed after
    // init(), so the sequence holds the calls of one save.
    FaultyIo io;
    {
        ScopedFileIo installed(io);
        gm().SetMusicVolume(0.2f);
    }
    const auto rename = std::find(io.sequence.begin(), io.sequence.end(), "rename");
    ASSERT_NE(rename, io.sequence.end());
    const std::string folder = harness.dataFolder().string();
    // A rename changes the folder's entry, and on POSIX systems that is sure to survive a power
    // loss only once the folder itself is synced. The comparison is exact, so further opens, syncs
    // or renames after this point fail the test.
    const std::vector<std::string> after(rename + 1, io.sequence.end());
    EXPECT_EQ(after, (std::vector<std::string>{"open " + folder, "fsync " + folder}));
}

// Builds a save in which every travel has the same number of steps and every step the same number
// of drawing paths. The other members are left out.
std::string travelsWith(std::size_t travels, std::size_t steps, std::size_t paths) {
    nlohmann::json step = nlohmann::json::object();
    step["m_activityScreenshotArray"] = nlohmann::json::array();
    for (std::size_t i = 0; i < paths; ++i) {
        step["m_activityScreenshotArray"].push_back("ActivityScreenshots/x.png");
    }
    nlohmann::json travel = nlohmann::json::object();
    travel["m_travelStepSaveDataArray"] = nlohmann::json::array();
    for (std::size_t i = 0; i < steps; ++i) {
        travel["m_travelStepSaveDataArray"].push_back(step);
    }
    nlohmann::json file = nlohmann::json::object();
    file["m_travelSaveDataArray"] = nlohmann::json::array();
    for (std::size_t i = 0; i < travels; ++i) {
        file["m_travelSaveDataArray"].push_back(travel);
    }
    return file.dump();
}

TEST_F(SaveFileIoTest, ListsLongerThanTheirBoundsAreCutLoggedOnceAndKeptAside) {
    std::string counts = R"({"m_timerSaveDataArray": [{"m_timerStepSaveDataArray": [)";
    for (int i = 0; i < 1000; ++i) {
        counts += std::string(i ? "," : "") + R"({"m_playCount": 1})";
    }
    counts += "]}]}";
    struct Case {
        const char* name;
        std::string file;
        const char* logged;
    };
    // In the drawings case all seven steps have 13 paths, so seven lists are cut, and still one
    // log line is expected for the load.
    const std::vector<Case> cases = {
        {"100,000 travels", travelsWith(100000, 0, 0),
         "m_travelSaveDataArray: 100000 entries, the first 64 kept"},
        {"1,000 steps", travelsWith(1, 1000, 0),
         "m_travelSaveDataArray[0].m_travelStepSaveDataArray: 1000 entries, the first 64 kept"},
        {"13 drawings", travelsWith(1, 7, 13),
         "m_travelSaveDataArray[0].m_travelStepSaveDataArray[0].m_activityScreenshotArray: 13 entries, the "
         "first "
         "12 kept"},
        {"1,000 counts", counts,
         "m_timerSaveDataArray[0].m_timerStepSaveDataArray: 1000 entries, the first 64 kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart(c.file);
        gm().init();
        const SaveContext& s = gm().GetSaveContext();
        EXPECT_LE(s.m_travelSaveDataArray.size(), MaxTravelRecords);
        for (const auto& t : s.m_travelSaveDataArray) {
            EXPECT_LE(t.m_travelStepSaveDataArray.size(), MaxStepRecordsPerTravel);
            for (const auto& step : t.m_travelStepSaveDataArray) {
                EXPECT_LE(step.m_activityScreenshotArray.size(), MaxDrawingPathsPerStep);
            }
        }
        // The cases with travels have no timer list in the file, so front() relies on the record
        // keeping its default one.
        EXPECT_LE(s.m_timerSaveDataArray.front().m_timerStepSaveDataArray.size(), MaxTimerCountsPerRecord);
        EXPECT_TRUE(harness.loggedSubstring(c.logged));
        EXPECT_EQ(linesContaining("lists longer than this version keeps"), 1u);
        const auto kept = filesStartingWith("SavedData.json.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(engine::readWholeFile(kept[0]).value_or(""), c.file) << "the original is kept aside";
        ASSERT_TRUE(gm().SaveTravelData());
        // 2u << 20 is 2 MiB. Even the file with 100,000 travels must shrink below that once the
        // cut lists are saved.
        EXPECT_LT(readSave().size(), 2u << 20) << "the next save is of a sensible size";
    }
}

TEST(JsonListBounds, CutsOnlyTheNamedListsAndSkipsWhatIsDropped) {
    std::vector<DroppedElements> dropped;
    // The empty brackets in "a[].b" stand for any index, so the bound holds for the "b" of each
    // element of "a".
    const JsonListBounds bounds = {{"a", 2}, {"a[].b", 1}};
    const auto j = parseJsonWithBounds(
        R"({"a": [{"b": [1, 2, 3]}, {"b": [[4], [5]]}, {"b": []}], "c": [1, 2, 3]})", bounds, dropped);
    ASSERT_TRUE(j);
    // "a" loses its third element, [1, 2, 3] becomes [1], and [[4], [5]] keeps its first element
    // whole. "c" has no bound and stays as it was.
    EXPECT_EQ(j->dump(), R"({"a":[{"b":[1]},{"b":[[4]]}],"c":[1,2,3]})");
    ASSERT_EQ(dropped.size(), 3u);
    // The inner lists come first because they end before "a" does. The report gives real indexes
    // where the bounds had empty brackets.
    EXPECT_EQ(describeDropped(dropped), "a[0].b: 3 entries, the first 1 kept; a[1].b: 2 entries, the first 1 "
                                        "kept; a: 3 entries, the first 2 kept");
    EXPECT_FALSE(parseJsonWithBounds("{", bounds, dropped));
}

} // namespace

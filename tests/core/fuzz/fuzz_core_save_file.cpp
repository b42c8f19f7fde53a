// The save-file loader on arbitrary bytes: parse, pad and repair, then the progress rules on the
// result. Whatever the bytes, the loaded record keeps the invariants the scenes rely on and writes
// back to a file that reads the same.
#include "core/file_io.hpp"
#include "core/game_manager.hpp"
#include "core/save_context.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace core;

namespace {

// Aborts so that the fuzzer counts a broken rule as a crash and keeps the input. Unlike assert, it
// also works in builds that define NDEBUG.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Made once, on the first call, and named after the process id so that fuzzers running side by
// side do not delete each other's files.
const std::filesystem::path& dataFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("ulo-fuzz-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::Log::setEchoToStderr(false);
        std::atexit([] { // the path is made again: the static may be gone by then
            // The overload with an error code is used because an exception leaving an exit handler
            // would end the process.
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("ulo-fuzz-save-" + std::to_string(::getpid())), ec);
        });
        return path;
    }();
    return folder;
}

// Checks parsing, padding and writing in memory, without the manager. Text that does not parse is
// a normal outcome and ends the check early.
void checkRecord(std::string_view text) {
    auto record = engine::recordFromText<SaveContext>(text);
    if (!record) {
        return;
    }
    // Padding sets lower bounds: a record read with two travels must come out with at least seven,
    // each with at least seven steps, and the first timer record with at least 37 counts.
    record->PadAndRepairAfterLoad();
    require(record->m_travelSaveDataArray.size() >= 7, "seven travels");
    for (const auto& travel : record->m_travelSaveDataArray) {
        require(travel.m_travelStepSaveDataArray.size() >= 7, "seven steps");
    }
    require(!record->m_timerSaveDataArray.empty(), "a timer record");
    require(record->m_timerSaveDataArray[0].m_timerStepSaveDataArray.size() >= 37, "37 timer counts");
    const std::string written = engine::recordToText(*record);
    // The record is written in two ways that must agree byte for byte. The replace handler is
    // needed because arbitrary input can carry invalid UTF-8, on which dump would otherwise throw.
    require(engine::recordToJson(*record).dump(4, ' ', false, nlohmann::json::error_handler_t::replace) +
                    "\n" ==
                written,
            "the streamed text is the pretty dump of the tree");
    const auto back = engine::recordFromText<SaveContext>(written);
    require(back.has_value(), "written text reads");
    // Text is compared with text: after the first writing, another round of reading and writing
    // must change nothing.
    require(engine::recordToText(*back) == written, "written text reads the same");
}

// Every saving rule writes the file; syncing each to the disk would make the fuzzer crawl and
// proves nothing about the loader.
struct UnsyncedIo : FileIo {
    // Reports success, so the saving code goes on as if the data had reached the disk.
    int fsync(int) override { return 0; }
};

// Plays one whole run of the application on the given bytes: an empty folder, the bytes as the
// save file, a fresh manager that loads it, then the rules. Files, manager and log are all reset,
// so a finding depends on this input alone.
void exerciseRules(std::string_view bytes) {
    static UnsyncedIo unsynced;
    // Static, so the replacement stays installed for all later runs. It is declared after the
    // object it refers to and is therefore destroyed before it.
    static const ScopedFileIo installed(unsynced);
    engine::Log::clear(); // the in-memory log would otherwise grow with every run
    engine::Platform::setPersistentDataPath(dataFolder());
    const auto file = dataFolder() / "SavedData.json";
    std::error_code ec;
    // Everything goes, not just the save file, as earlier runs may have left other files beside
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder(), ec)) {
        std::filesystem::remove(entry.path(), ec);
    }
    engine::writeFileAtomically(file, bytes);
    // The file must be in place before this point, since the manager made after the reset reads it
    // in init.
    GameManager::ResetForTests();
    GameManager& g = GameManager::Instance();
    g.init();
    require(g.IsInit(), "init completes");
    const SaveContext& loaded = g.GetSaveContext();
    // Here the upper bounds are checked: a huge input must not leave more records than the limits
    // allow.
    require(loaded.m_travelSaveDataArray.size() <= MaxTravelRecords, "travels within their bound");
    require(loaded.m_timerSaveDataArray.size() <= MaxTimerRecords, "timer records within their bound");
    for (const auto& travel : loaded.m_travelSaveDataArray) {
        require(travel.m_travelStepSaveDataArray.size() <= MaxStepRecordsPerTravel,
                "steps within their bound");
        for (const auto& step : travel.m_travelStepSaveDataArray) {
            require(step.m_activityScreenshotArray.size() <= MaxDrawingPathsPerStep,
                    "drawings within their bound");
        }
    }
    // Seven travels give the indices 0 to 6, so -1 and 7 try one step beyond each end of a record
    // of the least size. The calls must cope with them, and most results are ignored because only
    // a crash would matter.
    for (int t = -1; t <= 7; ++t) {
        const int last = g.GetLastAvailable(t);
        require(last >= 0, "last open step is an index");
        (void)g.GetTravelStepNotPlayedCount(t);
        (void)g.GetLastNotShown(t);
        // The selected step goes out of range along with the travel, so the image calls below meet
        // both bad indices at once.
        g.m_currentSelectedStep = t;
        (void)g.getCurrentTravelStepActivityImageId(t);
        g.addCurrentTravelStepActivityImage(t, "a.png");
        std::string path;
        (void)g.getTravelStepActivityImagePath(t, t, 11, path);
        for (int s = -1; s <= 7; ++s) {
            (void)g.GetTravelStepState(t, s);
            (void)g.IsNotPlayedMeditation(t, s);
            (void)g.GetTravelSoundScapeStepLastPlayDuration(t, s);
        }
        (void)g.GetTravelMeditationLengthPlayedCount(t, MediatationLength::E_SIXTY_MINUTES);
    }
    (void)g.GetTravelNotPlayedCount();
    (void)g.GetTravelStepPlayCountForAllTravels(3);
    (void)g.GetTimerStepPlayCount(0, 35);
    // From here on the rules change the record and save it, after the loops have put image paths
    // into it. Index 35 is within the 37 counts that padding guarantees.
    g.IncTimerStepPlayCount(0, 35);
    g.IncrementTravelStepPlayCount(0, 0);
    g.ResetTravelSaveData();
    // Reads the file from the disk and not the record in memory, so it covers what the next start
    // would find.
    require(engine::recordFromText<SaveContext>(engine::readWholeFile(file).value_or("")).has_value(),
            "the saved file reads");
    GameManager::ResetForTests();
    engine::Log::clear();
}

} // namespace

// The entry point that libFuzzer calls for each input. The bytes are viewed without a copy and
// have no closing zero, so they are passed on with their length and must not be kept after the
// return. The check in memory comes first, so a parsing fault shows up before any file is touched.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkRecord(bytes);
    exerciseRules(bytes);
    return 0;
}

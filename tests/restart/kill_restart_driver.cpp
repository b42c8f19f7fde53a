// Kills the launcher at random moments along a road and starts it again on the same data folder,
// then checks that nothing saved before the kill is lost and that no torn or temporary file is taken
// for a real one. The seed and every moment are printed, so a failing run can be played again:
//
//   ulo_kill_restart --ulo build/app/ulo --road road.scenario --restart after_kill.scenario
//       --work /tmp/kills --bucket build/bucket --kills 50 --seed 1234
//
// Each cycle plays the road (killed at its moment, or to its end when the moment comes later),
// copies the save file as the kill left it, plays the restart scenario (it must pass: the launcher
// starts and reaches its home), and compares. The data folder is kept from cycle to cycle, so the
// progress moves along the road; --fresh empties it before each cycle instead (for a road that needs
// a fresh record).

#include "engine/render/texture.hpp"
#include "launcher_process.hpp"

#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace restart_test;

namespace {

// Settings that main fills from the command line and then passes as const to playRoad and
// playToEnd. The road is what gets killed, the restart is what must pass afterwards, and both run
// on one data folder below work. Main makes the three program and scenario paths absolute before
// the first launch. runLimitSeconds bounds each run by itself, not the whole test.
struct Options {
    std::string ulo;
    std::string road;
    std::string restart;
    std::string work;
    std::string bucket;
    int kills = 50;
    std::uint64_t seed = 0;
    // Tells a seed of 0 that was asked for from no seed at all; without it main could not know
    // when to draw one.
    bool seedGiven = false;
    bool fresh = false;
    bool keep = false;
    double runLimitSeconds = 300;
};

// Lines after which the launcher writes a file of the progress or of the drawings.
bool isWriteLine(const std::string& line) {
    // The save file is matched by the end of the line, so a line that goes on after the name, such
    // as "SavedData.json.unreadable", does not count. The other two texts may stand anywhere,
    // since more follows them. playRoad counts the lines accepted here, and a Moment refers to
    // them by that count.
    return line.ends_with("SavedData.json") ||
           line.find("travelStpActivityImageStep : ") != std::string::npos ||
           line.find("Start downloading : ") != std::string::npos;
}

// --- what must hold ---------------------------------------------------------------------------------

std::uint32_t crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0) {
    // Built once, at the first call, and shared by later calls. Each entry is the effect of
    // shifting one byte out bit by bit. For i = 128, seven shifts bring c down to 1, and the
    // eighth shifts that bit out and leaves 0xEDB88320.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

// A whole PNG: the signature, chunks whose checksums hold from IHDR to an IEND that ends the file,
// and pixels that decode.
bool wholePng(const fs::path& path, std::string& why) {
    const std::string bytes = readText(path);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(p, signature, 8) != 0) {
        why = "no PNG signature (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    std::size_t at = 8;
    bool first = true;
    // A chunk takes at least 12 bytes: 4 of length, 4 of type and 4 of checksum. With fewer left
    // the loop ends and the file counts as cut off.
    while (at + 12 <= bytes.size()) {
        // PNG stores its numbers with the highest byte first, so they are put together by hand and
        // do not depend on the byte order of the machine.
        const std::uint32_t length = (std::uint32_t{p[at]} << 24) | (std::uint32_t{p[at + 1]} << 16) |
                                     (std::uint32_t{p[at + 2]} << 8) | std::uint32_t{p[at + 3]};
        // The length comes from the file itself, so it is held against the real size before
        // anything is read through it. A chunk that reaches past the end is the usual look of a
        // write that was stopped halfway.
        if (at + 12 + length > bytes.size()) {
            break;
        }
        const std::string type(bytes, at + 4, 4);
        if (first && type != "IHDR") {
            why = "the first chunk is " + type;
            return false;
        }
        first = false;
        // For an IHDR of 13 bytes at offset 8, the data starts at 16, the checksum lies at 29 and
        // the next chunk begins at 33.
        const std::size_t crcAt = at + 8 + length;
        const std::uint32_t stored = (std::uint32_t{p[crcAt]} << 24) | (std::uint32_t{p[crcAt + 1]} << 16) |
                                     (std::uint32_t{p[crcAt + 2]} << 8) | std::uint32_t{p[crcAt + 3]};
        // The checksum covers the type and the data but not the length field, hence the start at +
        // 4 and the size length + 4.
        if (crc32(p + at + 4, length + 4) != stored) {
            why = "the checksum of chunk " + type + " does not hold";
            return false;
        }
        at = crcAt + 4;
        if (type == "IEND") {
            // IEND has to be the very end. Bytes after it would mean, for example, that a shorter
            // picture was written over a longer one without cutting the file.
            if (at != bytes.size()) {
                why = "bytes after IEND";
                return false;
            }
            // Checksums show that the bytes are those that were written, not that they make a
            // picture, so the engine's own loader has the last word.
            std::string error;
            if (!engine::Texture::loadFile(path, &error)) {
                why = "does not decode: " + error;
                return false;
            }
            return true;
        }
    }
    // Here at is the start of the first chunk that is not whole. A file of 100 bytes that stops
    // inside its second chunk, after an IHDR of 13 bytes, gives "cut off after 33 of 100 bytes".
    why = "cut off after " + std::to_string(at) + " of " + std::to_string(bytes.size()) + " bytes (no IEND)";
    return false;
}

// Holds the rules a cycle must keep. The checks add to faults instead of stopping, so one cycle
// can report several losses; main ends its loop once the list is not empty. The when text passed
// to each check goes in front of its message and names the cycle and the kill moment.
struct Checker {
    fs::path data;
    // May be empty, which turns the comparison in packages off.
    fs::path bucket;
    std::vector<std::string> faults;

    void fault(const std::string& what) { faults.push_back(what); }

    // An absent file gives nullopt without a fault, because a kill may come before the first save.
    // A file that is there but does not parse, or is not an object, gives nullopt with a fault.
    // Callers that need the file to exist have to check that themselves, as main does after the
    // restart.
    std::optional<json> readSave(const std::string& when) {
        const fs::path path = data / "SavedData.json";
        if (!fs::exists(path)) {
            return std::nullopt;
        }
        try {
            json saved = json::parse(readText(path));
            if (!saved.is_object()) {
                fault(when + ": SavedData.json is not a JSON object");
                return std::nullopt;
            }
            return saved;
        } catch (const std::exception& e) {
            fault(when + ": SavedData.json does not parse (" + e.what() + ")");
            return std::nullopt;
        }
    }

    // Looks a path up without throwing: a missing key or an index past the end gives null. The
    // pointer leads into j, so it is good only while j lives and is not changed.
    static const json* at(const json& j, const json::json_pointer& p) {
        return j.contains(p) ? &j.at(p) : nullptr;
    }

    // A missing value, null or anything that is not a number counts as 0. That lets compare treat
    // a field that vanished like a counter that fell to 0.
    static int number(const json* j) { return j && j->is_number() ? j->get<int>() : 0; }

    // Nothing of `before` goes back in `after`: open steps stay open, counts do not drop, recorded
    // drawings stay recorded.
    void compare(const json& before, const json& after, const std::string& when) {
        if (!after.contains("m_travelSaveDataArray")) {
            fault(when + ": the save file has no travels");
            return;
        }
        // The loops run over what was there before, so travels and steps that are new in after are
        // not looked at. A step missing from after reads as 0 everywhere: a play count of 3 before
        // is then reported as gone back from 3 to 0.
        const json& travelsBefore = before.value("m_travelSaveDataArray", json::array());
        for (std::size_t t = 0; t < travelsBefore.size(); ++t) {
            const std::string travel = "/m_travelSaveDataArray/" + std::to_string(t);
            const json& stepsBefore = travelsBefore[t].value("m_travelStepSaveDataArray", json::array());
            for (std::size_t s = 0; s < stepsBefore.size(); ++s) {
                const std::string step = travel + "/m_travelStepSaveDataArray/" + std::to_string(s);
                const std::string where =
                    when + ": travel " + std::to_string(t) + " step " + std::to_string(s);
                auto field = [&](const json& j, const char* name) {
                    return at(j, json::json_pointer(step + "/" + name));
                };
                // Only the fall to 0 is a fault; a change between two states other than 0 is let
                // through.
                if (number(field(before, "m_stepState")) != 0 && number(field(after, "m_stepState")) == 0) {
                    fault(where + " was open and is locked again");
                }
                for (const char* counter :
                     {"m_playCount", "m_activityImageIndex", "m_playSoundscapeMeditationCount"}) {
                    if (number(field(after, counter)) < number(field(before, counter))) {
                        fault(where + ": " + counter + " went back from " +
                              std::to_string(number(field(before, counter))) + " to " +
                              std::to_string(number(field(after, counter))));
                    }
                }
                const json* drawnBefore = field(before, "m_activityScreenshotArray");
                const json* drawnAfter = field(after, "m_activityScreenshotArray");
                // Only the number of recorded drawings is compared, not their names. With 4 before
                // and 3 after, one is reported lost; an array that is missing or of another type
                // counts as 0.
                const std::size_t kept = drawnAfter && drawnAfter->is_array() ? drawnAfter->size() : 0;
                if (drawnBefore && drawnBefore->is_array() && kept < drawnBefore->size()) {
                    fault(where + ": " + std::to_string(drawnBefore->size() - kept) +
                          " recorded drawing(s) lost");
                }
            }
            const std::string lengths = travel + "/m_playedMeditationLengthArray";
            const json* lb = at(before, json::json_pointer(lengths));
            const json* la = at(after, json::json_pointer(lengths));
            // The test on lb stands in the loop condition, so a travel without this array is
            // passed over. An entry that after no longer has counts as 0 and is reported if it was
            // above 0.
            for (std::size_t i = 0; lb && lb->is_array() && i < lb->size(); ++i) {
                const int was = number(&(*lb)[i]);
                const int is = la && la->is_array() && i < la->size() ? number(&(*la)[i]) : 0;
                if (is < was) {
                    fault(when + ": travel " + std::to_string(t) + " played length " + std::to_string(i) +
                          " count went back");
                }
            }
        }
        for (const char* volume : {"m_musicVolume", "m_ambiancesVolume", "m_voicesVolume"}) {
            // Volumes must stay equal, not just not drop. One that is missing in after becomes a
            // JSON null, which differs from any number and so is reported too.
            if (before.contains(volume) && before[volume] != after.value(volume, json())) {
                fault(when + ": " + volume + " changed from " + before[volume].dump());
            }
        }
    }

    // Every recorded drawing is a whole PNG where the save file says; every file under a drawing's
    // name is whole, recorded or not.
    void drawings(const json& saved, const std::string& when) {
        for (const auto& travel : saved.value("m_travelSaveDataArray", json::array())) {
            for (const auto& step : travel.value("m_travelStepSaveDataArray", json::array())) {
                for (const auto& entry : step.value("m_activityScreenshotArray", json::array())) {
                    // An entry that is not a string is turned into its JSON text. That text fails
                    // the layout below, so the entry is reported with its content instead of
                    // throwing.
                    const std::string relative = entry.is_string() ? entry.get<std::string>() : entry.dump();
                    static const std::regex layout(
                        R"(ActivityScreenshots/travel_\d+/travelStep_\d+/activityImage_\d+\.png)");
                    // The whole string must match, so an absolute path, a path with ".." or a name
                    // with a further ending is refused before it is joined to the data folder.
                    if (!std::regex_match(relative, layout)) {
                        fault(when + ": a recorded drawing is not a drawing's name: " + relative);
                        continue;
                    }
                    std::string why;
                    if (!fs::exists(data / relative)) {
                        fault(when + ": the recorded drawing " + relative + " does not exist");
                    } else if (!wholePng(data / relative, why)) {
                        fault(when + ": the recorded drawing " + relative + " is not a whole PNG: " + why);
                    }
                }
            }
        }
        std::error_code ec;
        static const std::regex name(R"(activityImage_\d+\.png)");
        // This pass goes by what lies on the disk, not by the save file, and so finds a torn
        // picture that was never recorded. When the folder does not exist, ec is set and the loop
        // does not start.
        for (auto it = fs::recursive_directory_iterator(data / "ActivityScreenshots", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string file = it->path().filename().string();
            std::string why;
            // A file with another ending, such as activityImage_3.png.tmp, does not match and is
            // left alone: a kill may leave unfinished files as long as they do not carry a
            // drawing's name.
            if (it->is_regular_file() && std::regex_match(file, name) && !wholePng(it->path(), why)) {
                fault(when + ": " + fs::relative(it->path(), data).string() + " is torn: " + why);
            }
        }
    }

    // A package file under its own name is the bucket's object, byte for byte.
    void packages(const std::string& when) {
        if (bucket.empty() || !fs::is_directory(bucket)) {
            return;
        }
        std::error_code ec;
        // The bucket has one folder level more than the data folder: bucket/prefix/package/object
        // is compared with data/package/object.
        for (const auto& prefix : fs::directory_iterator(bucket, ec)) {
            for (const auto& package : fs::directory_iterator(prefix.path(), ec)) {
                const fs::path local = data / package.path().filename();
                // Packages and objects not downloaded yet are no fault, since a kill may come
                // before them. Only a file present under its final name has to be complete.
                if (!fs::is_directory(local)) {
                    continue;
                }
                for (const auto& object : fs::directory_iterator(package.path(), ec)) {
                    const fs::path file = local / object.path().filename();
                    if (fs::exists(file) && readText(file) != readText(object.path())) {
                        fault(when + ": " + fs::relative(file, data).string() +
                              " is not the whole download (" + std::to_string(fs::file_size(file)) + " of " +
                              std::to_string(fs::file_size(object.path())) + " bytes)");
                    }
                }
            }
        }
    }

    // A save file the launcher could not read would have been put aside, and its progress with it.
    void nothingPutAside(const std::string& output, const std::string& when) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(data, ec)) {
            if (entry.path().filename().string().starts_with("SavedData.json.unreadable")) {
                fault(when + ": the save file was put aside as " + entry.path().filename().string());
            }
        }
        for (const char* sign :
             {"could not be read", "was read in part", "Could not save", "Drawing not stored"}) {
            if (output.find(sign) != std::string::npos) {
                fault(when + ": the restart logged \"" + sign + "\"");
            }
        }
    }
};

// Sums the progress up for the last line of the test. Steps are counted once however often they
// were played, while drawings and timer plays are added up: play counts of 3, 0 and 1 give "2
// steps played".
std::string describe(const json& saved) {
    int played = 0, drawings = 0, timer = 0;
    for (const auto& travel : saved.value("m_travelSaveDataArray", json::array())) {
        for (const auto& step : travel.value("m_travelStepSaveDataArray", json::array())) {
            played += step.value("m_playCount", 0) > 0 ? 1 : 0;
            drawings += step.value("m_activityImageIndex", 0);
        }
    }
    const json* counts =
        Checker::at(saved, json::json_pointer("/m_timerSaveDataArray/0/m_timerStepSaveDataArray"));
    for (std::size_t i = 0; counts && counts->is_array() && i < counts->size(); ++i) {
        timer += (*counts)[i].value("m_playCount", 0);
    }
    return std::to_string(played) + " steps played, " + std::to_string(drawings) + " drawings made, " +
           std::to_string(timer) + " timer plays";
}

// --- the kills ----------------------------------------------------------------------------------------

struct Moment {
    double atSeconds = -1;   // after the start, or
    int afterWriteLine = -1; // after the nth line that announces a write (0-based),
    double delaySeconds = 0; // and this long after it
    std::string text() const {
        char out[128];
        if (afterWriteLine >= 0) {
            std::snprintf(out, sizeof out, "%.1f ms after write line %d", delaySeconds * 1000,
                          afterWriteLine + 1);
        } else {
            std::snprintf(out, sizeof out, "at %.3f s", atSeconds);
        }
        return out;
    }
};

// How a run ended. killed is true only for a kill at the chosen moment, and exitCode then stays 0
// and means nothing. A run stopped at the time limit has killed false and exitCode -1, so main
// takes it for a road that failed by itself.
struct RunResult {
    bool killed = false;
    int exitCode = 0;
    double seconds = 0;
    std::vector<double> writeTimes; // seconds after the start at which each write line was seen
};

// Plays the road while following the launcher's log, and kills it when the moment comes. Without a
// moment it runs to its end or to the time limit. Each pass of the loop looks first for an exit,
// then at new log lines, then at the two clocks.
RunResult playRoad(const Options& o, const fs::path& data, const fs::path& runFolder, const Moment* moment) {
    LogFollower log(data / "debug.log");
    const Child child = launch({o.ulo, "--play", o.road, "--data-dir", data.string()}, runFolder);
    RunResult result;
    std::optional<Clock::time_point> killAt;
    if (moment && moment->atSeconds >= 0) {
        killAt = child.started + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(moment->atSeconds));
    }
    int writes = 0;
    for (;;) {
        // Asked before the kill time, so a road that has already ended is reported with its own
        // exit code and not as killed.
        if (const auto code = poll(child)) {
            result.exitCode = *code;
            break;
        }
        for (const auto& line : log.newLines()) {
            if (isWriteLine(line)) {
                result.writeTimes.push_back(secondsSince(child.started));
                // writes still holds the number of lines seen before this one, which makes it the
                // 0-based index that afterWriteLine uses. The delay runs from when the line was
                // seen here, not from when the launcher wrote it.
                if (moment && moment->afterWriteLine == writes && !killAt) {
                    killAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(moment->delaySeconds));
                }
                ++writes;
            }
        }
        if (killAt && Clock::now() >= *killAt) {
            killNow(child);
            result.killed = true;
            break;
        }
        if (secondsSince(child.started) > o.runLimitSeconds) {
            killNow(child);
            result.exitCode = -1;
            break;
        }
        // Short against the delays of up to 12 ms that main draws, so that the kills spread over
        // the time of a write instead of falling together on a few points.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    result.seconds = secondsSince(child.started);
    return result;
}

// Plays a scenario with no kill planned and gives its exit code. A run over the time limit is
// killed and gives -1, which the caller sees as a failure like any other code than 0.
int playToEnd(const Options& o, const std::string& scenario, const fs::path& data,
              const fs::path& runFolder) {
    const Child child = launch({o.ulo, "--play", scenario, "--data-dir", data.string()}, runFolder);
    for (;;) {
        if (const auto code = poll(child)) {
            return *code;
        }
        if (secondsSince(child.started) > o.runLimitSeconds) {
            killNow(child);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The last lines of a file, for the message of a failed run. The search takes one newline more
// than lines, because the text usually ends with one: for "a\nb\nc\n" and 1 line it stops at the
// newline before c and returns "\nc\n". A shorter file is returned whole.
std::string tail(const fs::path& file, std::size_t lines) {
    const std::string text = readText(file);
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines && at > 0; ++n) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            at = 0;
            break;
        }
    }
    return text.substr(at);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Kills the launcher at random moments along a road and checks each restart"};
    cli.add_option("--ulo", o.ulo, "The launcher")->required()->check(CLI::ExistingFile);
    cli.add_option("--road", o.road, "The scenario played and killed")->required()->check(CLI::ExistingFile);
    cli.add_option("--restart", o.restart, "The scenario played after each kill (it must pass)")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--work", o.work, "Folder for the data folder and the runs (emptied first)")->required();
    cli.add_option("--bucket", o.bucket, "The package bucket folder: downloaded files are compared with it");
    cli.add_option("--kills", o.kills, "How many kills")->check(CLI::PositiveNumber);
    cli.add_option("--seed", o.seed, "Seed of the kill moments (printed when not given)");
    cli.add_flag("--fresh", o.fresh,
                 "Empty the data folder before each cycle (a road that needs a fresh record)");
    cli.add_flag("--keep", o.keep, "Keep the work folder when nothing is lost too");
    cli.add_option("--run-limit", o.runLimitSeconds, "Seconds a run may take before it counts as hung");
    CLI11_PARSE(cli, argc, argv);
    o.seedGiven = cli.count("--seed") > 0;
    // The environment gives a seed only when the command line does not, and an empty variable
    // counts as not set.
    if (const char* seed = std::getenv("ULO_KILL_SEED"); !o.seedGiven && seed && *seed) {
        o.seed = std::strtoull(seed, nullptr, 10);
        o.seedGiven = true;
    }
    if (!o.seedGiven) {
        o.seed = std::random_device{}();
    }
    // Each run gets a folder of its own, so relative paths are resolved here, against the folder
    // the driver was started in.
    o.ulo = fs::absolute(o.ulo).string();
    o.road = fs::absolute(o.road).string();
    o.restart = fs::absolute(o.restart).string();

    const auto started = Clock::now();
    const fs::path work = fs::absolute(o.work);
    const fs::path data = work / "data";
    // Everything in the work folder goes, so that neither progress nor logs of an earlier test mix
    // with this one.
    fs::remove_all(work);
    fs::create_directories(data);
    std::cout << "seed " << o.seed << " (replay with --seed " << o.seed << ")" << std::endl;

    Checker check{data, o.bucket.empty() ? fs::path() : fs::absolute(o.bucket), {}};
    // One whole road first: it must pass, and it tells how long a road takes and when it writes.
    const RunResult whole = playRoad(o, data, work / "whole", nullptr);
    // A road that fails without any kill would make each later fault meaningless, so the test ends
    // here. The work folder stays for a look.
    if (whole.exitCode != 0) {
        std::cout << "the road does not pass by itself (exit " << whole.exitCode << "):\n"
                  << tail(work / "whole" / "output.txt", 15) << std::endl;
        return 1;
    }
    std::cout << "whole road: " << whole.seconds << " s, " << whole.writeTimes.size() << " write lines"
              << std::endl;

    // A road's length and writes change as the progress moves on (the full half comes down once):
    // the moments follow the last road that ran to its end.
    double roadSeconds = whole.seconds;
    int writeLines = static_cast<int>(whole.writeTimes.size());
    std::mt19937_64 random(o.seed);
    // What the first kill is measured against. A save file that cannot be read already counts as a
    // fault here, and the loop below then does not start.
    std::optional<json> lastKnown = check.readSave("after the whole road");
    int kills = 0, cycles = 0, passedWhole = 1;
    // Counts kills, not cycles: a road that ends before its moment uses up a cycle but no kill, so
    // there can be more cycles than --kills asks for.
    while (kills < o.kills && check.faults.empty()) {
        ++cycles;
        if (o.fresh) {
            fs::remove_all(data);
            fs::create_directories(data);
            // The emptied folder rightly holds less than the cycle before; keeping the old state
            // would report all of it as lost.
            lastKnown.reset();
        }
        // Half the moments anywhere along the road, half just after a line that announces a write.
        Moment moment;
        // With no write lines the first test fails and the range 0 to writeLines - 1, which would
        // be invalid, is not used. With 5 write lines the index is 0 to 4 and the delay lies below
        // 12 ms.
        if (writeLines > 0 && std::uniform_int_distribution<int>(0, 1)(random) == 1) {
            moment.afterWriteLine = std::uniform_int_distribution<int>(0, writeLines - 1)(random);
            moment.delaySeconds = std::uniform_real_distribution<double>(0.0, 0.012)(random);
        } else {
            moment.atSeconds = std::uniform_real_distribution<double>(0.05, roadSeconds)(random);
        }
        const std::string name = "cycle" + std::to_string(cycles);
        const RunResult road = playRoad(o, data, work / name / "road", &moment);
        const std::string when = name + " (" + moment.text() + ")";
        // A road that ended in time is no failure and still goes through the restart and the
        // checks below. Its length and its write lines set the range for the next moments.
        if (!road.killed) {
            if (road.exitCode != 0) {
                check.fault(when + ": the road failed by itself (exit " + std::to_string(road.exitCode) +
                            "):\n" + tail(work / name / "road" / "output.txt", 15));
                break;
            }
            ++passedWhole;
            roadSeconds = road.seconds;
            writeLines = static_cast<int>(road.writeTimes.size());
            std::cout << name << ": the road ended before its moment (" << moment.text() << ")" << std::endl;
        } else {
            ++kills;
            std::cout << "kill " << kills << "/" << o.kills << ": " << when << ", " << road.seconds << " s in"
                      << std::endl;
        }
        // The file as the kill left it: whole, and at least what was known before this run.
        const std::optional<json> atKill = check.readSave(when + ", at the kill");
        if (atKill && lastKnown) {
            check.compare(*lastKnown, *atKill, when + ", at the kill against the run before");
        }
        const int restarted = playToEnd(o, o.restart, data, work / name / "restart");
        const std::string restartOutput = readText(work / name / "restart" / "output.txt");
        if (restarted != 0) {
            check.fault(when + ": the restart failed (exit " + std::to_string(restarted) + "):\n" +
                        tail(work / name / "restart" / "output.txt", 15));
            break;
        }
        check.nothingPutAside(restartOutput, when + ", restart");
        const std::optional<json> after = check.readSave(when + ", after the restart");
        // Needed because readSave does not report an absent file, and the comparison below is
        // skipped without one.
        if (atKill && !after) {
            check.fault(when + ": the save file is gone after the restart");
        }
        if (atKill && after) {
            check.compare(*atKill, *after, when + ", after the restart");
        }
        if (after) {
            check.drawings(*after, when + ", after the restart");
        }
        check.packages(when + ", after the restart");
        // The next cycle is measured against the state after the restart, so each cycle answers
        // only for what happened in it.
        lastKnown = after;
    }

    const double total = secondsSince(started);
    // On a fault the work folder is kept whatever --keep says, and the seed is printed again next
    // to it.
    if (!check.faults.empty()) {
        for (const auto& f : check.faults) {
            std::cout << "FAULT " << f << std::endl;
        }
        std::cout << "kept for a look: " << work << "; replay with --seed " << o.seed << std::endl;
        return 1;
    }
    std::cout << kills << " kills in " << cycles << " cycles (" << passedWhole
              << " whole roads), nothing lost; "
              << (lastKnown ? describe(*lastKnown) : std::string("no save file")) << "; " << total << " s"
              << std::endl;
    if (!o.keep) {
        fs::remove_all(work);
    }
    return 0;
}

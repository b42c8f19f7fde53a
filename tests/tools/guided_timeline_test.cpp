// The guide's timelines as a person meditating meets them: at every length the voice comes back
// within a few minutes, the markers sit where the meditation scene waits for them, and the steps'
// openings and closings are not one script repeated.
#include "process.hpp"
#include "tools_fixture.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Works out, for each guided step at each session length, when a voice is heard and how long the
// gaps between voices last. voiceSeconds measures the recordings of a package, measure turns one
// timeline into sorted intervals and checks them, and the first test walks the packages and
// gathers the results per length in LengthFigures. The second test leaves audio aside and counts
// how many steps share each written sentence of the travel files.
constexpr double kLongestSilence = 240.0; // about four minutes alone, at most

// Seconds of each voice medium of a package, read with soxi.
std::map<std::string, double> voiceSeconds(const fs::path& package, const json& bank) {
    std::map<std::string, double> out;
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file; within one process the path is reused for every medium.
    const fs::path tmp = fs::temp_directory_path() / ("ulo_timeline_" + std::to_string(::getpid()) + ".ogg");
    for (const json& s : bank.at("structures")) {
        if (s.at("type") != "sound" || s.value("bus", "") != "voice") {
            continue;
        }
        {
            // The inner block closes the stream, and so flushes it, before soxi opens the file.
            // Without it soxi could read a truncated medium.
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << tools_test::zipEntry(package, "media/" + s.at("media").get<std::string>());
        }
        const std::string text =
            content_builder::programOutput({"soxi", "-D", tmp.string()}, tmp.string() + ".txt");
        // No output from soxi becomes -1, which measure rejects with its check for a length above
        // zero, so an unreadable medium fails once a clip uses it.
        out[s.at("name").get<std::string>()] = text.empty() ? -1.0 : std::stod(text);
    }
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::remove(tmp.string() + ".txt", ec);
    return out;
}

// Extremes over the steps of one length. minShare starts at 1 and maxShare at 0 so that the first
// step replaces both: 150 s of speech in 600 s sets both to 0.25.
struct LengthFigures {
    double minShare = 1.0;
    double maxShare = 0.0;
    double longestSilence = 0.0;
    int steps = 0;
};

// One step at one length: the first-play opening, the lines and the closing as intervals of voice.
void measure(const json& timeline, const std::map<std::string, json>& structures,
             const std::map<std::string, double>& seconds, LengthFigures& figures) {
    const std::string name = timeline.at("name");
    const double length = timeline.at("length");
    std::vector<std::pair<double, double>> voice;
    for (const json& clip : timeline.at("clips")) {
        const std::string target = clip.at("target");
        const double at = clip.at("time");
        // The size test must come first: for a name of 7 characters, size() - 8 wraps round to
        // npos, which is also what rfind returns when the suffix is absent, so such a name would
        // pass as an opening.
        if (target.size() > 8 && target.rfind("_Opening") == target.size() - 8) {
            const json& first = structures.at(target + "_First");
            const double openingLength = first.at("length");
            ASSERT_EQ(first.at("markers").size(), 1u) << target;
            EXPECT_EQ(first.at("markers")[0].at("label"), "Meditation_Debut") << target;
            EXPECT_NEAR(first.at("markers")[0].at("time").get<double>(), openingLength, 1e-6)
                << "Meditation_Debut when the opening ends: " << target;
            voice.emplace_back(at, at + openingLength);
        } else if (target.rfind("VO_", 0) == 0) {
            ASSERT_GT(seconds.at(target), 0.0) << target;
            voice.emplace_back(at, at + seconds.at(target));
        }
    }
    ASSERT_EQ(timeline.at("markers").size(), 1u) << name;
    EXPECT_EQ(timeline.at("markers")[0].at("label"), "Meditation_End") << name;
    EXPECT_DOUBLE_EQ(timeline.at("markers")[0].at("time").get<double>(), length) << name;
    // Clips need not come in order of time. Sorting by start makes neighbours comparable and, as
    // long as no two lines overlap, puts the one that ends last at the back.
    std::sort(voice.begin(), voice.end());
    ASSERT_GE(voice.size(), 2u) << name << ": an opening and a closing at least";
    EXPECT_LE(voice.back().second, length - 10.0) << name << ": the closing ends before the end bell";
    double spoken = 0.0;
    double longest = 0.0;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        spoken += voice[i].second - voice[i].first;
        if (i > 0) {
            EXPECT_GE(voice[i].first, voice[i - 1].second) << name << ": two lines at once";
            // Only gaps between two voices count: voices at 0-20 s and 200-230 s give 180 s, under
            // the limit of 240.
            longest = std::max(longest, voice[i].first - voice[i - 1].second);
        }
    }
    EXPECT_LE(longest, kLongestSilence) << name << " leaves the listener alone for " << longest << " s";
    figures.minShare = std::min(figures.minShare, spoken / length);
    figures.maxShare = std::max(figures.maxShare, spoken / length);
    figures.longestSilence = std::max(figures.longestSilence, longest);
    ++figures.steps;
}

} // namespace

TEST(GuidedTimelines, NoLengthLeavesTheListenerAloneAndTheMarkersStayPut) {
    std::map<std::string, LengthFigures> byLength;
    for (const tools_test::ExpectedPackage& p : tools_test::expectedPackages()) {
        if (p.mapScene.empty()) {
            continue; // timers: no voice
        }
        for (const auto& [file, bankName] : p.audio) {
            const fs::path package = tools_test::bucketRoot() / p.id / file;
            const json bank = json::parse(tools_test::zipEntry(package, bankName));
            std::map<std::string, json> structures;
            for (const json& s : bank.at("structures")) {
                structures[s.at("name").get<std::string>()] = s;
            }
            const std::map<std::string, double> seconds = voiceSeconds(package, bank);
            for (const auto& [name, s] : structures) {
                const std::size_t at = name.find("_duree_");
                if (name.rfind("Med_V", 0) == 0 && at != std::string::npos) {
                    // The key drops the leading underscore: a name ending in _duree_10min is
                    // counted under duree_10min. The first step of a length creates its entry with
                    // the starting extremes.
                    measure(s, structures, seconds, byLength[name.substr(at + 1)]);
                }
            }
        }
    }
    ASSERT_EQ(byLength.size(), 8u);
    for (const auto& [length, f] : byLength) {
        EXPECT_EQ(f.steps, 52) << length;
        std::printf("%s: speech %.0f-%.0f %% of the session, longest silence %.0f s, %d steps\n",
                    length.c_str(), 100.0 * f.minShare, 100.0 * f.maxShare, f.longestSilence, f.steps);
    }
}

TEST(GuidedTimelines, OpeningsAndClosingsVaryFromStepToStep) {
    // How many of the 52 steps say each sentence of an opening or a closing.
    std::map<std::string, std::set<std::string>> steps;
    std::size_t count = 0;
    for (int t = 1; t <= 7; ++t) {
        std::ifstream in(fs::path(ULO_ASSETS_DIR) / "content" / "travels" /
                         ("travel_" + std::to_string(t) + ".json"));
        const json travel = json::parse(in);
        int s = 0;
        for (const json& step : travel.at("steps")) {
            const std::string id = std::to_string(t) + "/" + std::to_string(s++);
            for (const char* part : {"first", "replay", "closing"}) {
                for (const json& sentence : step.at(part)) {
                    // A set of ids counts a step once, even when it says the sentence in both its
                    // first and its replay opening.
                    steps[sentence.get<std::string>()].insert(id);
                }
            }
            ++count;
        }
        EXPECT_GE(travel.value("checkIns", json::array()).size(), 12u) << "travel " << t << "'s check-ins";
    }
    EXPECT_EQ(count, 52u);
    for (const auto& [sentence, where] : steps) {
        EXPECT_LE(where.size(), 10u) << "\"" << sentence << "\" opens or closes " << where.size() << " steps";
    }
}

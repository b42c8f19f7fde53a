// Each step sounds like its own place: the beds and cue a travel's sources give a step are the ones
// its timelines play at every length, and the end bell's long tail fades out by the end.
#include "tools_fixture.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Pads as the bank and timeline names do: 3 gives "03" and 12 stays "12".
std::string two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

json travelSource(int t) {
    std::ifstream in(fs::path(ULO_ASSETS_DIR) / "content" / "travels" /
                     ("travel_" + std::to_string(t) + ".json"));
    // A missing file reads as empty input, on which parse throws, so the test fails instead of
    // comparing nothing.
    return json::parse(in);
}

// The timelines of a bank by name.
std::map<std::string, json> timelines(const fs::path& package, const std::string& bank) {
    std::map<std::string, json> out;
    // zipEntry returns an empty text for a missing archive or bank, and parse throws on that too.
    const json parsed = json::parse(tools_test::zipEntry(package, bank));
    for (const json& s : parsed.at("structures")) {
        if (s.at("type") == "timeline") {
            out[s.at("name").get<std::string>()] = s;
        }
    }
    return out;
}

} // namespace

TEST(StepBeds, EveryStepPlaysItsOwnBedsAndCueAndItsBellFadesOut) {
    std::ifstream in(fs::path(ULO_ASSETS_DIR) / "content" / "catalogue.json");
    const json catalogue = json::parse(in);
    int cues = 0;
    for (const json& entry : catalogue.at("travels")) {
        const int t = entry.at("number").get<int>();
        const json travel = travelSource(t);
        const fs::path folder = tools_test::bucketRoot() / entry.at("id").get<std::string>();
        std::map<std::string, json> all =
            timelines(folder / ("ULO_TRAVEL_" + std::to_string(t) + "_AMORCE_EN.pck"),
                      "SoundBank_Ulo_Voyage_" + two(t) + "_Amorce");
        // A travel's timelines are split over two packages. After the merge a step can be looked
        // up without knowing its half; had both halves the same name, the first one's would stay.
        all.merge(timelines(folder / ("ULO_TRAVEL_" + std::to_string(t) + "_FULL_EN.pck"),
                            "SoundBank_Ulo_Voyage_" + two(t) + "_Full"));
        // Timeline names count steps from 1, so the first step of travel 3 is looked up as
        // Med_V03_E01.
        int s = 0;
        for (const json& step : travel.at("steps")) {
            ++s;
            // A step that names no music or ambience of its own falls back to the travel's. With
            // travel music "x" and no step music, Loop_x_music is expected.
            std::set<std::string> expected = {
                "Loop_" + step.value("music", travel.at("music").get<std::string>()) + "_music",
                "Loop_" + step.value("ambience", travel.at("ambience").get<std::string>()) + "_ambience"};
            if (step.contains("cue")) {
                // A cue is one more loop with the ambience suffix, so a step with a cue normally
                // expects three loops.
                expected.insert("Loop_" + step.at("cue").get<std::string>() + "_ambience");
                ++cues;
            }
            for (const char* length : {"duree_06min", "duree_10min", "duree_40min", "duree_60min"}) {
                const std::string name = "Med_V" + two(t) + "_E" + two(s) + "_" + length;
                ASSERT_TRUE(all.contains(name)) << name;
                const json& timeline = all.at(name);
                const double d = timeline.at("length");
                std::set<std::string> loops;
                bool bellFades = false;
                for (const json& clip : timeline.at("clips")) {
                    const std::string target = clip.at("target");
                    if (target.rfind("Loop_", 0) == 0) {
                        loops.insert(target);
                        // A bed has to last the whole timeline, or part of the step would be
                        // without it.
                        EXPECT_DOUBLE_EQ(clip.at("duration").get<double>(), d) << name << " " << target;
                    }
                    // Only a bell in the second half counts as the end bell, so one at the start
                    // is ignored. With no late bell at all bellFades stays false and the check
                    // below fails.
                    if (target.rfind("Once_bell", 0) == 0 && clip.at("time").get<double>() > d / 2) {
                        // For a length of 360 and a bell at 350, the duration may be 10 at most,
                        // with a fade of 5 or more. The 1e-6 absorbs rounding in the sum, and
                        // contains() comes first because at() throws on a missing key.
                        bellFades =
                            clip.contains("duration") &&
                            clip.at("time").get<double>() + clip.at("duration").get<double>() <= d + 1e-6 &&
                            clip.at("fadeOut").get<double>() >= 5.0;
                    }
                }
                // The sets must be equal, so a loop too many fails just as a missing one does.
                EXPECT_EQ(loops, expected) << name;
                EXPECT_TRUE(bellFades) << name << ": the end bell fades out by the end";
            }
        }
    }
    // Without this the test would still pass if no step source had a cue left.
    EXPECT_GE(cues, 10) << "steps whose theme has its own sounds";
}

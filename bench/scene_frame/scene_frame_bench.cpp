// Every kind of scene, frame after frame, headless on the software renderer at 540 x 960 and
// 1080 x 1920: the median, 99th percentile and longest of a whole frame of the application
// (updates, animations, user interface, drawing), beside a bare SDL program that replays the same
// frame's draw list (the triangles and pictures the engine handed its renderer, recorded on the way)
// with SDL_RenderGeometry into a software renderer of its own. Both sides time only their own work.
// Each travel's map, then the other scenes on the first travel, halfway through every travel. No
// audio engine: on a device it mixes on a thread of its own, outside the frame.
//
//   bench_scene_frame [small|large] [KIND...] [--screenshots DIR]
//
// KIND is a scene kind below (map1 to map7, home, loading, guided, ...); "maps" is the seven maps.

#include "bare_replay.hpp"
#include "bench_report.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "headless_bench.hpp"
#include "shell/screen_manager.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using core::GameManager;

constexpr int kSettleFrames = 420; // fades, reveals and titles are over
constexpr int kMeasuredFrames = 240;
constexpr int kReplays = 240;

struct Kind {
    std::string name;  // in the measure's name
    std::string scene; // opened by name
    int travel = 0;
    int settleFrames = kSettleFrames;
    int measuredFrames = kMeasuredFrames;      // the scenes that leave by themselves are recorded before
    std::function<void(GameManager&)> prepare; // what the button that opens it leaves
};

void allLengths(GameManager& game, core::MediatationLength chosen) {
    for (int l = 0; l < core::MediatationLengthCount; ++l) {
        const auto length = static_cast<core::MediatationLength>(l);
        game.SetMeditationLength(length, static_cast<float>(core::MediatationLengthMinutes(length)));
    }
    game.m_mediationLength = chosen;
}

std::vector<Kind> kinds() {
    std::vector<Kind> out;
    for (int t = 0; t < core::TravelCount; ++t) {
        out.push_back(
            {"map" + std::to_string(t + 1), t == 0 ? "MapScene" : "MapScene" + std::to_string(t + 1), t});
    }
    // The menu itself: the newsletter's invitation was answered on an earlier visit.
    out.push_back({"home", "MainScene", 0, kSettleFrames, kMeasuredFrames, [](GameManager& game) {
                       game.set_m_isEmailSend(true);
                   }});
    // From home to the first travel's map, its first half on the device: the travel's title for six
    // seconds, then the map.
    out.push_back({"loading", "LoadingScene", 0, 30, kMeasuredFrames, [](GameManager&) {
                       auto& screens = shell::ScreenManager::Instance();
                       screens.m_previousScene = "MainScene";
                       screens.m_sceneToLoad = "MapScene";
                   }});
    out.push_back(
        {"guided", "MyTravelMeditationScene", 0, kSettleFrames, kMeasuredFrames, [](GameManager& game) {
             game.m_currentSelectedStep = 4;
             allLengths(game, core::MediatationLength::E_SIX_MINUTES);
         }});
    out.push_back(
        {"soundscape", "MyMeditationScene", 0, kSettleFrames, kMeasuredFrames, [](GameManager& game) {
             game.m_currentSelectedLinkedStepButtonIndex = 1;
             allLengths(game, core::MediatationLength::E_SIX_MINUTES);
         }});
    out.push_back({"activity", "ActivityScene", 0, kSettleFrames, kMeasuredFrames, [](GameManager& game) {
                       game.m_currentSelectedStep = 3;
                   }});
    out.push_back({"journal_ingame", "TravelJournalInGameScene", 0, kSettleFrames, kMeasuredFrames,
                   [](GameManager& game) {
                       game.m_currentSelectedStep = 3;
                   }});
    out.push_back({"travel_journal", "TravelJournalScene"});
    out.push_back({"library", "DrawingsLibraryScene"});
    out.push_back({"timer_select", "UloTimerScene"});
    out.push_back(
        {"timer_med", "UloTimerMeditationScene", 0, kSettleFrames, kMeasuredFrames, [](GameManager& game) {
             game.m_currentSelectedTimer = 0;
             game.m_currentSelectedTimerStep = 0;
             allLengths(game, core::MediatationLength::E_TEN_MINUTES);
         }});
    out.push_back({"information", "InformationScene"});
    // Four seconds of advice, then home.
    out.push_back({"headphone", "HeadphoneScene", 0, 30, 180});
    return out;
}

struct KindRun {
    bench::FrameFigures engine, bare;
    std::size_t triangles = 0;
    bool opened = false;
};

KindRun runKind(bench::HeadlessBench& run, const Kind& kind, const std::string& screenshot) {
    KindRun out;
    // Halfway through the travel, its full half is on the device too (the maps keep their first).
    if (!run.selectTravel(kind.travel, !kind.name.starts_with("map"))) {
        return out;
    }
    if (kind.prepare) {
        kind.prepare(GameManager::Instance());
    }
    if (!run.open(kind.scene, kind.settleFrames)) {
        return out;
    }
    out.opened = true;
    out.engine = bench::frameFigures(run.timeFramesWhileIn(kind.scene, kind.measuredFrames));
    if (run.app().scenes().activeSceneName() != kind.scene) {
        std::fprintf(stderr, "%s left after %zu frames\n", kind.scene.c_str(), out.engine.frames);
    }
    const engine::DrawList list = run.recordFrame();
    out.triangles = list.triangleCount();
    out.bare = bench::replayOnBareSdl(list, kReplays);
    if (!screenshot.empty()) {
        run.display().requestScreenshot(screenshot);
        run.timeFrames(1);
    }
    return out;
}

bool wanted(const std::vector<std::string>& only, const std::string& kind) {
    if (only.empty()) {
        return true;
    }
    const bool map = kind.starts_with("map");
    return std::any_of(only.begin(), only.end(),
                       [&](const std::string& o) { return o == kind || (o == "maps" && map); });
}

} // namespace

int main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string size = "both";
    std::vector<std::string> only;
    fs::path screenshots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "small" || arg == "large") {
            size = arg;
        } else if (arg == "--screenshots" && i + 1 < argc) {
            screenshots = argv[++i];
            fs::create_directories(screenshots);
        } else {
            only.push_back(arg);
        }
    }
    std::vector<std::array<int, 2>> sizes;
    if (size != "large") {
        sizes.push_back({540, 960});
    }
    if (size != "small") {
        sizes.push_back({1080, 1920});
    }
    int failures = 0;
    for (const auto& [w, h] : sizes) {
        const std::string dims = std::to_string(w) + "x" + std::to_string(h);
        bench::HeadlessBench run({.name = "frame-" + dims,
                                  .width = w,
                                  .height = h,
                                  .record = true,
                                  .progress = bench::halfwayProgress});
        if (!run.ready()) {
            return 1;
        }
        for (const Kind& kind : kinds()) {
            if (!wanted(only, kind.name)) {
                continue;
            }
            const std::string measure = kind.name + "_" + dims;
            const std::string shot = screenshots.empty() ? "" : (screenshots / (measure + ".png")).string();
            const KindRun r = runKind(run, kind, shot);
            if (!r.opened) {
                ++failures;
                continue;
            }
            std::printf(
                "%-26s engine median %6.2f ms p99 %6.2f ms longest %6.2f ms | bare SDL median %6.2f ms "
                "p99 %6.2f ms longest %6.2f ms | %zu triangles, %zu frames\n",
                measure.c_str(), r.engine.median, r.engine.p99, r.engine.longest, r.bare.median, r.bare.p99,
                r.bare.longest, r.triangles, r.engine.frames);
            bench::report((measure + "_median").c_str(), r.engine.median, r.bare.median, "ms");
            if (kind.name.starts_with("map")) {
                bench::report((measure + "_p99").c_str(), r.engine.p99, r.bare.p99, "ms");
            }
            bench::reportFigures((measure + "_longest").c_str(), r.engine.longest, r.bare.longest, "ms");
        }
    }
    return failures ? 1 : 0;
}

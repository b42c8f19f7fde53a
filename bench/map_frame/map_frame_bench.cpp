// Each travel's map, frame after frame, headless on the software renderer at 540 x 960 and
// 1080 x 1920: the median and 99th percentile of a whole frame of the application (updates, path
// and pulses, user interface, drawing), beside a bare SDL program that replays the same frame's
// draw list (the triangles and pictures the engine handed its renderer, recorded on the way) with
// SDL_RenderGeometry into a software renderer of its own. Both sides time only their own work.

#include "bench_report.hpp"
#include "content/dlc_manager.hpp"
#include "content/panels/panels_types.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/engine.hpp"
#include "engine/render/display.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/ui/presentation_types.hpp"
#include "map/map_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSettleFrames = 420; // fade, path reveal and title fade are over
// Each of these becomes one timing sample, so 240 is also the count from which the 99th percentile
// is picked.
constexpr int kMeasuredFrames = 240;
constexpr int kReplays = 240;

struct Figures {
    double median = 0, p99 = 0; // milliseconds
};

// Takes its own copy because it sorts. An empty list gives zeros instead of reaching the index
// arithmetic below, where size minus one would wrap round.
Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        return {};
    }
    // Nearest-rank pick without interpolation: for 240 samples and q = 0.99, 237.6 truncates to
    // index 237, the third slowest. The clamp keeps q = 1 on the last element.
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    return {bench::median(ms), at(0.99)};
}

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Halfway through every travel, so each map shows its path, soundscapes and journal.
void writeProgress(const fs::path& dataFolder) {
    // The game manager is shared by the whole process, so it is reset before each size's run;
    // otherwise the second size would start from the first one's state.
    core::GameManager::ResetForTests();
    auto& game = core::GameManager::Instance();
    game.init();
    // Steps 0 to 3 of each travel get one play and a shown soundscape; step 4 is made available
    // and marked shown but gets no play, which leaves the travel part way through.
    for (int t = 0; t < core::TravelCount; ++t) {
        for (int s = 0; s < 4; ++s) {
            game.SetTravelStepPlayCount(t, s, 1);
            game.SetTravelStepState(t, s, core::TravelStepState::E_AVAILABLE);
            game.SetWasShown(t, s);
            game.SetSoundscapeWasShown(t, s);
        }
        game.SetTravelStepState(t, 4, core::TravelStepState::E_AVAILABLE);
        game.SetWasShown(t, 4);
    }
    game.set_neverRemindRating(true);
    game.SaveTravelData();
    (void)dataFolder;
}

// Copies three built content files for one travel into the data folder. Folders are named by the
// travel's identifier, files by its number from one, so travel 0 needs ULO_TRAVEL_1_AMORCE_EN.pck.
// The first failed copy ends the work with false, and the caller then skips that map.
bool putFirstHalf(int travel, const fs::path& dataFolder) {
    const std::string id(core::TravelIdentifier(travel));
    const fs::path from = fs::path(ULO_BUILT_ROOT) / "bucket" / "ulo-android-production-en" / id;
    const std::string n = std::to_string(travel + 1);
    std::error_code ec;
    // The error code is not tested here: if the folder is missing, the first copy below fails and
    // reports it.
    fs::create_directories(dataFolder / id, ec);
    for (const std::string& f : {"ULO_TRAVEL_" + n + "_AMORCE_EN.pck", "ulo_travel_" + n + "_amorce_en",
                                 "ulo_travel_" + n + "_amorce_en.manifest"}) {
        fs::copy_file(from / f, dataFolder / id / f, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s (build the content first)\n", f.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

// --- the bare peer: the recorded list replayed with SDL alone ----------------------------------------

SDL_BlendMode sdlBlend(engine::BlendMode blend) {
    switch (blend) {
    case engine::BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case engine::BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    default:
        return SDL_BLENDMODE_BLEND;
    }
}

// Draws one recorded frame kReplays times and times each pass. Creating the renderer and uploading
// the pictures happen before the clock starts. Without a renderer the figures stay zero.
Figures replay(const engine::DrawList& list) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, list.output.w, list.output.h, 32, SDL_PIXELFORMAT_ARGB8888);
    // A missing surface also leaves the renderer null, so one test covers both failures.
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare SDL: %s\n", SDL_GetError());
        return {};
    }
    // Runs parallel to list.pictures, since commands refer to pictures by index. A texture that
    // could not be created is still pushed as null, or later indices would shift.
    std::vector<SDL_Texture*> textures;
    for (const auto& p : list.pictures) {
        SDL_Texture* t = SDL_CreateTexture(
            r, SDL_PIXELFORMAT_RGBA32, p.renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
            p.width, p.height);
        // Render targets get no upload because the replayed commands draw their contents. The row
        // pitch is four bytes per pixel, with no padding.
        if (t && !p.renderTarget) {
            SDL_UpdateTexture(t, nullptr, p.pixels.data(), p.width * 4);
        }
        textures.push_back(t);
    }
    // The vertices are handed to SDL below by a pointer cast, not converted. This checks size
    // alone, so the order and types of the fields must also stay in step with SDL_Vertex.
    static_assert(sizeof(engine::RenderVertex) == sizeof(SDL_Vertex));
    std::vector<double> ms;
    for (int frame = 0; frame < kReplays; ++frame) {
        const auto start = Clock::now();
        for (const auto& c : list.commands) {
            switch (c.kind) {
            // A negative picture index means the renderer's own surface, which SDL selects with a
            // null target.
            case engine::DrawList::Kind::Target:
                SDL_SetRenderTarget(r,
                                    c.picture >= 0 ? textures[static_cast<std::size_t>(c.picture)] : nullptr);
                break;
            case engine::DrawList::Kind::Clear:
                // Float channels are scaled to bytes and truncated, so 0.5 becomes 127. They must
                // lie between 0 and 1 to fit.
                SDL_SetRenderDrawColor(
                    r, static_cast<Uint8>(c.color.r * 255), static_cast<Uint8>(c.color.g * 255),
                    static_cast<Uint8>(c.color.b * 255), static_cast<Uint8>(c.color.a * 255));
                SDL_RenderClear(r);
                break;
            case engine::DrawList::Kind::Clip:
                if (c.clip) {
                    const SDL_Rect rect{c.clip->x, c.clip->y, c.clip->w, c.clip->h};
                    SDL_RenderSetClipRect(r, &rect);
                } else {
                    SDL_RenderSetClipRect(r, nullptr);
                }
                break;
            case engine::DrawList::Kind::Triangles: {
                SDL_Texture* t = c.picture >= 0 ? textures[static_cast<std::size_t>(c.picture)] : nullptr;
                // SDL takes the blend mode from the texture when there is one and from the
                // renderer's draw state otherwise, so it is set on whichever applies.
                if (t) {
                    SDL_SetTextureBlendMode(t, sdlBlend(c.blend));
                } else {
                    SDL_SetRenderDrawBlendMode(r, sdlBlend(c.blend));
                }
                // With no indices, SDL reads the vertices in order, three to a triangle.
                SDL_RenderGeometry(r, t, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                                   static_cast<int>(c.vertices.size()),
                                   c.indices.empty() ? nullptr : c.indices.data(),
                                   static_cast<int>(c.indices.size()));
                break;
            }
            }
        }
        // SDL may hold draw calls back until the present, so it belongs inside the timed span.
        SDL_RenderPresent(r);
        ms.push_back(msSince(start));
    }
    // Textures go before the renderer that owns them, and the renderer before the surface it draws
    // into.
    for (SDL_Texture* t : textures) {
        if (t) {
            SDL_DestroyTexture(t);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return figuresOf(ms);
}

// --- the engine side ---------------------------------------------------------------------------------

struct MapRun {
    Figures engine, bare;
    std::size_t triangles = 0;
};

// Measures every travel's map at one window size. A travel that cannot be prepared or opened still
// adds a zeroed row, because main derives the map number from the position in the result.
std::vector<MapRun> runMaps(int width, int height) {
    const fs::path data = fs::temp_directory_path() / ("ulo-bench-map-" + std::to_string(width));
    std::error_code ec;
    // Clears what an earlier run left, so old progress or content cannot affect this one.
    fs::remove_all(data, ec);
    fs::create_directories(data);
    engine::ApplicationConfig config;
    config.dataFolder = data;
    config.contentFolder = fs::path(ULO_BUILT_ROOT) / "content";
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    engine::DisplayConfig displayConfig;
    displayConfig.width = width;
    displayConfig.height = height;
    displayConfig.renderEveryFrame = true;
    engine::Display display(app, displayConfig);
    // Taking the current renderer out and wrapping it lets the recorder stand in its place. The
    // raw pointer is kept before ownership moves to the display, and is used later to start and
    // stop recording.
    auto recorder = std::make_unique<engine::RecordingRenderer>(display.replaceRenderer(nullptr));
    engine::RecordingRenderer* rec = recorder.get();
    display.replaceRenderer(std::move(recorder));

    engine::registerPresentationTypes();
    settings::registerSettingsTypes();
    shell::registerShellTypes();
    content::panels::registerContentPanelsTypes();
    map::registerMapTypes();
    services::rating::registerRatingTypes();
    writeProgress(data);
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();

    std::vector<MapRun> out;
    for (int travel = 0; travel < core::TravelCount; ++travel) {
        MapRun run;
        if (!putFirstHalf(travel, data)) {
            out.push_back(run);
            continue;
        }
        auto& game = core::GameManager::Instance();
        // The selection is shared state, so it is set before the content check and the scene load
        // that follow.
        game.m_currentSelectedTravel = travel;
        game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
        content::DLCManager::Instance().CheckLocalAmorceDlcData(game.m_currentSelectedTravelId);
        // The first scene has no number: travel 0 opens MapScene, travel 1 opens MapScene2.
        const std::string scene = travel == 0 ? "MapScene" : "MapScene" + std::to_string(travel + 1);
        app.scenes().loadScene(scene);
        for (int i = 0; i < kSettleFrames; ++i) {
            app.frame();
        }
        // Tested after the settling frames, so a scene that failed to open is not timed under this
        // map's name.
        if (app.scenes().activeSceneName() != scene) {
            std::fprintf(stderr, "%s did not open\n", scene.c_str());
            out.push_back(run);
            continue;
        }
        std::vector<double> ms;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            const auto start = Clock::now();
            app.frame();
            ms.push_back(msSince(start));
        }
        run.engine = figuresOf(ms);
        // Records one further frame after the timing is done, which keeps the cost of recording
        // out of the engine's figures.
        rec->startRecording();
        app.frame();
        const engine::DrawList list = rec->stopRecording();
        run.triangles = list.triangleCount();
        // The bare side repeats this single frame, while the engine side timed 240 successive
        // ones, so the engine's spread also includes changes from frame to frame.
        run.bare = replay(list);
        out.push_back(run);
    }
    content::DLCManager::ResetForTests();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Set before any display is created, so SDL needs no real screen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // "small" or "large" for one size alone.
    const std::string only = argc > 1 ? argv[1] : "";
    std::vector<std::array<int, 2>> sizes;
    // Each size is dropped only when the other is named, so no argument, or an unknown one, runs
    // both.
    if (only != "large") {
        sizes.push_back({540, 960});
    }
    if (only != "small") {
        sizes.push_back({1080, 1920});
    }
    for (const auto& size : sizes) {
        const auto runs = runMaps(size[0], size[1]);
        for (std::size_t t = 0; t < runs.size(); ++t) {
            const MapRun& run = runs[t];
            // For example, the first travel at the small size is reported as map1_540x960.
            const std::string measure =
                "map" + std::to_string(t + 1) + "_" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
            std::printf(
                "%-20s engine median %6.2f ms p99 %6.2f ms | bare SDL median %6.2f ms p99 %6.2f ms | %zu "
                "triangles\n",
                measure.c_str(), run.engine.median, run.engine.p99, run.bare.median, run.bare.p99,
                run.triangles);
            bench::report((measure + "_median").c_str(), run.engine.median, run.bare.median, "ms");
            bench::report((measure + "_p99").c_str(), run.engine.p99, run.bare.p99, "ms");
        }
    }
    return 0;
}

// The drawing cost of a frame: a dynamic mesh of 21,201 vertices and 41,800 triangles (a sand tray
// of 111 x 191 points) rebuilt, its normals recomputed and lit every frame, plus 50 pictures of a
// user interface, drawn through the engine; beside a bare SDL program that does the same work by
// hand with SDL_RenderGeometry. Software renderer into a surface always; SDL's window renderer as
// well when a display is there, both sides at one window size that fits the screen, reported under
// the renderer's name (a software renderer in a window is reported as software). Each figure is
// the median of five repetitions; the ratios are printed at the end.

#include "bench_report.hpp"
#include "engine/engine.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Times the same animated grid and pictures through the engine and through plain SDL calls, then
// compares the two medians. Both sides take vertices from buildGrid() and indices from
// gridTriangles(), so the geometry work starts from identical input. main() registers the engine
// case before the bare one for each target, because EngineFrame leaves its window renderer's name
// in a global that BareFrame reads to request the same driver. RatioReporter collects the medians
// by benchmark name as the runs finish, and ratio() pairs them up afterwards.
constexpr int kCols = 111, kRows = 191;
constexpr int kPictures = 50;
constexpr int kWidth = 540, kHeight = 960;
constexpr float kOrtho = 5;

// Median per benchmark name. The values are in the unit each benchmark was registered with, which
// is milliseconds here.
std::map<std::string, double> g_ns;
std::string g_engineWindowRenderer, g_bareWindowRenderer;

// One window size for both sides: the frame's shape, small enough that the engine's window does
// not shrink it to fit the screen.
SDL_Point windowSize() {
    // Stays at the full frame size when video cannot start or the display's bounds cannot be read.
    SDL_Point size{kWidth, kHeight};
    SDL_Rect usable;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        kHeight > usable.h * 8 / 10) {
        // With 1000 usable rows the limit is 800, so 960 becomes 800 and the width 800 * 540 / 960
        // = 450. The multiplication comes first because integer division of 540 by 960 would give
        // 0.
        size.y = usable.h * 8 / 10;
        size.x = size.y * kWidth / kHeight;
    }
    return size;
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    // A variable that is set but empty counts as no display.
    return x && *x;
}

// The same surface both sides build: a grid with a travelling groove.
void buildGrid(std::vector<engine::Vec3>& v, float t) {
    // After the first call the size is unchanged, so later frames overwrite the vertices without
    // allocating.
    v.resize(static_cast<std::size_t>(kCols * kRows));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // x runs from -2.7 to 2.7 with the column, and y from 4.8 down to -4.8 with the row,
            // so row 0 is the top edge.
            const float x = (static_cast<float>(c) / (kCols - 1) - 0.5f) * 5.4f;
            const float y = (0.5f - static_cast<float>(r) / (kRows - 1)) * 9.6f;
            // Vertical distance from the moving sine curve, in units of the groove's half width of
            // 0.3.
            const float d = std::fabs(y - std::sin(x * 1.7f + t)) / 0.3f;
            // The depth is 0.2 on the curve (d = 0), 0.1 at d = 0.5 and 0 at d = 1, so the groove
            // meets the flat part without a step. Positive z points away from the camera at z =
            // -10.
            v[static_cast<std::size_t>(r * kCols + c)] = {x, y,
                                                          d < 1 ? 0.1f * (1 + std::cos(3.14159f * d)) : 0.0f};
        }
    }
}

std::vector<int> gridTriangles() {
    std::vector<int> t;
    t.reserve(static_cast<std::size_t>((kCols - 1) * (kRows - 1) * 6));
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kCols; ++c) {
            // The first cell has a = 0, b = 1, d = 111, e = 112 and gives triangles 0,1,111 and
            // 1,112,111. Both wind the same way, so their cross products point to -z, towards the
            // camera and the bare side's light. Reversing one would make the summed normals
            // cancel.
            const int a = r * kCols + c, b = a + 1, d = a + kCols, e = d + 1;
            t.insert(t.end(), {a, b, d, b, e, d});
        }
    }
    return t;
}

// ---- through the engine ----------------------------------------------------------------------

void EngineFrame(benchmark::State& state, bool hardware) {
    engine::ApplicationConfig config;
    config.headless = !hardware;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    engine::registerPresentationTypes();
    engine::Platform::setTargetFrameRate(0); // no pacing: measure the work
    const SDL_Point size = hardware ? windowSize() : SDL_Point{kWidth, kHeight};
    engine::Display display(app,
                            {.width = size.x, .height = size.y, .vsync = false, .renderEveryFrame = true});
    if (hardware) {
        g_engineWindowRenderer = display.renderer().name();
    }
    auto& world = app.world();
    auto& cam = world.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    cam.addComponent<engine::Camera>().orthographicSize = kOrtho;
    world.createObject("Light").addComponent<engine::Light>();
    auto& tray = world.createObject("Tray");
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->markDynamic();
    tray.addComponent<engine::MeshFilter>().mesh = mesh;
    auto& renderer = tray.addComponent<engine::MeshRenderer>();
    renderer.material = engine::Material::create("Lit/Diffuse");
    renderer.material->mainTexture = engine::Assets::builtin("sand");
    std::vector<engine::Vec2> uv(static_cast<std::size_t>(kCols * kRows));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // v is 1 at row 0 here, while the bare side gives row 0 the value 0, since SDL counts
            // v from the first row of pixels.
            uv[static_cast<std::size_t>(r * kCols + c)] = {static_cast<float>(c) / (kCols - 1),
                                                           1 - static_cast<float>(r) / (kRows - 1)};
        }
    }
    mesh->setUV(uv);
    mesh->colors.assign(uv.size(), engine::Color{});
    const auto triangles = gridTriangles();
    mesh->setTriangles(triangles);
    auto& canvas = world.createObject("Canvas");
    canvas.rect().isRect = true;
    canvas.addComponent<engine::Canvas>();
    // Eight to a row, 130 units apart: picture 0 sits at (-455, -300) and picture 9 at (-325,
    // -170). BareFrame repeats these numbers, so a change here must be made there too.
    for (int i = 0; i < kPictures; ++i) {
        auto& o = world.createObject("Picture", &canvas);
        o.rect().isRect = true;
        o.rect().sizeDelta = {120, 120};
        o.rect().anchoredPosition = {static_cast<float>((i % 8) * 130 - 455),
                                     static_cast<float>((i / 8) * 130 - 300)};
        auto& img = o.addComponent<engine::Image>();
        img.sprite = engine::AssetRef{"builtin/circle"};
        img.setColor({0.35f, 0.5f, 0.47f, 0.9f});
    }
    float t = 0;
    // Only the loop is timed; building the scene, texture coordinates and indices stays outside
    // the figure.
    for (auto _ : state) {
        buildGrid(mesh->vertices, t += 0.016f);
        // Must follow buildGrid(), as the normals depend on this frame's vertices.
        mesh->recalculateNormals();
        app.frame(1.0f / 60.0f);
    }
    state.counters["vertices"] = static_cast<double>(mesh->vertices.size());
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    // Empties the world while the display and the application, both locals of this function, still
    // exist.
    world.clearAll();
}

// ---- bare SDL --------------------------------------------------------------------------------

void BareFrame(benchmark::State& state, bool hardware) {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* r = nullptr;
    if (hardware) {
        const SDL_Point size = windowSize();
        // The renderer the engine chose for its window (it runs first), so both draw alike.
        if (!g_engineWindowRenderer.empty()) {
            // The hint has to be set before SDL_CreateRenderer, which reads it when choosing a
            // driver. If the engine's window case was filtered out, the name is empty and SDL
            // chooses for itself.
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, g_engineWindowRenderer.c_str());
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        window = SDL_CreateWindow("bare", 0, 0, size.x, size.y, 0);
        r = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        SDL_RendererInfo info{};
        if (r && SDL_GetRendererInfo(r, &info) == 0) {
            g_bareWindowRenderer = info.name;
        }
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        r = SDL_CreateSoftwareRenderer(surface);
    }
    // A failed window also arrives here as a null renderer. A skipped run yields no median, so
    // ratio() later prints nothing for the pair.
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    auto upload = [r](const engine::Texture& t) {
        SDL_Texture* tex =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
        SDL_UpdateTexture(tex, nullptr, t.pixels().data(), t.width() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    };
    SDL_Texture* sand = upload(*engine::Assets::builtin("sand"));
    SDL_Texture* circle = upload(*engine::Assets::builtin("circle"));
    const auto triangles = gridTriangles();
    std::vector<engine::Vec3> v, n;
    std::vector<SDL_Vertex> out(static_cast<std::size_t>(kCols * kRows));
    // Pixels per world unit. Both come to 96: the visible width is 10 * 540 / 960 = 5.625 units,
    // and 540 / 5.625 = 96.
    const float sx = kWidth / (2 * kOrtho * kWidth / static_cast<float>(kHeight)),
                sy = kHeight / (2 * kOrtho);
    const engine::Vec3 toLight{0, 0, -1};
    float t = 0;
    for (auto _ : state) {
        buildGrid(v, t += 0.016f);
        // The normals are summed below, so they must start from zero in every frame.
        n.assign(v.size(), {});
        for (std::size_t i = 0; i < triangles.size(); i += 3) {
            const auto a = static_cast<std::size_t>(triangles[i]),
                       b = static_cast<std::size_t>(triangles[i + 1]),
                       c = static_cast<std::size_t>(triangles[i + 2]);
            const engine::Vec3 e1 = v[b] - v[a], e2 = v[c] - v[a];
            const engine::Vec3 f{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                                 e1.x * e2.y - e1.y * e2.x};
            // The cross product is left unnormalised; its length is twice the triangle's area, so
            // larger triangles weigh more in a shared vertex's normal.
            n[a] = n[a] + f, n[b] = n[b] + f, n[c] = n[c] + f;
        }
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                const auto i = static_cast<std::size_t>(row * kCols + col);
                const float len = n[i].length();
                // A zero-length sum would divide by zero and is treated as unlit; normals facing
                // away from the light are clamped to 0.
                const float d =
                    len > 0
                        ? std::max(0.0f, (n[i].x * toLight.x + n[i].y * toLight.y + n[i].z * toLight.z) / len)
                        : 0;
                // 0.32 is the light left where d is 0, giving 81. d = 0.5 gives 209, and d = 1
                // would give 336, so the clamp is needed before narrowing to eight bits.
                const auto k = static_cast<Uint8>(std::min(255.0f, (0.32f + d) * 255.0f));
                // World y points up and SDL's down, hence the minus: the corner (-2.7, 4.8) lands
                // at pixel (10.8, 19.2).
                out[i] = {{kWidth * 0.5f + v[i].x * sx, kHeight * 0.5f - v[i].y * sy},
                          {k, k, k, 255},
                          {static_cast<float>(col) / (kCols - 1), static_cast<float>(row) / (kRows - 1)}};
            }
        }
        SDL_SetRenderDrawColor(r, 13, 15, 20, 255);
        SDL_RenderClear(r);
        // Drawn before the pictures, since SDL has no depth test and later calls cover earlier
        // ones.
        SDL_RenderGeometry(r, sand, out.data(), static_cast<int>(out.size()), triangles.data(),
                           static_cast<int>(triangles.size()));
        for (int i = 0; i < kPictures; ++i) {
            // Two layout units make one pixel, measured from the centre (540, 960) of a 1080 x
            // 1920 layout. Picture 0 gets x = (-455 + 540 - 60) / 2 = 12.5 and y = 960 - (-300 +
            // 960 + 60) / 2 = 600 as its top left corner, and 120 units become 60 pixels.
            const float x = (static_cast<float>((i % 8) * 130 - 455) + 540 - 60) * 0.5f;
            const float y = kHeight - (static_cast<float>((i / 8) * 130 - 300) + 960 + 60) * 0.5f;
            // The engine side's picture colour in bytes, for example 0.35 * 255 = 89 and 0.9 * 255
            // = 230.
            const SDL_Color c{89, 128, 120, 230};
            const SDL_Vertex q[4] = {{{x, y + 60}, c, {0, 1}},
                                     {{x, y}, c, {0, 0}},
                                     {{x + 60, y}, c, {1, 0}},
                                     {{x + 60, y + 60}, c, {1, 1}}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(r, circle, q, 4, idx, 6);
        }
        if (window) {
            SDL_PumpEvents();
            SDL_RenderPresent(r);
        }
        benchmark::ClobberMemory();
    }
    // Textures go before their renderer, which would otherwise destroy them itself, and the
    // renderer goes before the surface it draws into.
    SDL_DestroyTexture(sand);
    SDL_DestroyTexture(circle);
    SDL_DestroyRenderer(r);
    if (surface) {
        SDL_FreeSurface(surface);
    }
    if (window) {
        SDL_DestroyWindow(window);
        // Pairs with the SDL_InitSubSystem call in windowSize().
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // function_name is the registered name without the repetition suffix, so it
                // matches the strings main() passes to ratio().
                g_ns[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        // Hands the runs on so that the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }
};

void ratio(const std::string& measure, const std::string& engineName, const std::string& bareName) {
    auto e = g_ns.find(engineName), b = g_ns.find(bareName);
    // Stays silent when either median is missing, as when a command-line filter left out one side.
    if (e != g_ns.end() && b != g_ns.end()) {
        bench::report(measure.c_str(), e->second, b->second, "ms/frame");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of the arguments, and must come before the benchmarks are
    // run.
    benchmark::Initialize(&argc, argv);
    for (const bool window : {false, true}) {
        if (window && !hasDisplay()) {
            break;
        }
        const char* place = window ? "window" : "surface";
        // The names built here must stay equal to those looked up after the run.
        benchmark::RegisterBenchmark((std::string("EngineFrame/") + place).c_str(), EngineFrame, window)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("BareSDL/") + place).c_str(), BareFrame, window)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratio("render_surface_software", "EngineFrame/surface", "BareSDL/surface");
    // Empty when the engine's window case did not run, so there is nothing to name or compare.
    if (!g_engineWindowRenderer.empty()) {
        // Named after the engine's renderer; the bare side's is said if it differs.
        std::string measure = "render_window_" + g_engineWindowRenderer;
        // For example, an engine on opengl beside a bare side on software is reported as
        // render_window_opengl_vs_software.
        if (!g_bareWindowRenderer.empty() && g_bareWindowRenderer != g_engineWindowRenderer) {
            measure += "_vs_" + g_bareWindowRenderer;
        }
        ratio(measure, "EngineFrame/window", "BareSDL/window");
    }
    benchmark::Shutdown();
    return 0;
}

// The water surface at each quality level: a sky picture filling the view, captured a second time
// into the water's off-screen picture (1, 1/2, 1/4 and 1/8 of the frame in each direction) and
// shown mirrored below the water line through a grid of rippled samples, drawn through the engine;
// beside a bare SDL program that does the same sampling by hand (a render target, the two
// displacement maps read per grid point, SDL_RenderGeometry). Software renderer into a surface.
// Each figure is the median of nine repetitions, interleaved with the peer's; the ratios are printed
// at the end.

#include "bench_report.hpp"
#include "engine/engine.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "mechanisms/water_fx.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <string>

namespace {

// The view is 10 units high at 96 pixels a unit (960 / (2 * 5)), and world y grows upwards, so the
// water line at -1 falls on pixel row 480 + 96 = 576.
constexpr int kWidth = 540, kHeight = 960;
constexpr float kOrtho = 5;
constexpr float kWaterLine = -1;
constexpr int kCols = 24, kRows = 20; // the water grid of the engine's water material

// Median time by benchmark name, such as EngineWater/max, filled by RatioReporter and read in
// main. Values are in the unit the benchmark was registered with, milliseconds here.
std::map<std::string, double> g_ns;

// A calm sky: a vertical gradient with a pale sun, the picture both sides draw.
engine::TexturePtr skyPicture() {
    auto t = engine::Texture::create(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float v = static_cast<float>(y) / 255.0f;
            const float d = std::hypot(static_cast<float>(x - 170), static_cast<float>(y - 90)) / 40.0f;
            const float sun = d < 1 ? 1 - d : 0;
            // The sun is a disc of radius 40 pixels around (170, 90), full at the centre and zero
            // at its edge. Even with v and sun both at 1, red reaches 120 + 100 + 35 = 255 and
            // green 170 + 60 + 25 = 255, so the casts stay in range.
            t->setPixel(x, y,
                        {static_cast<std::uint8_t>(120 + 100 * v + 35 * sun),
                         static_cast<std::uint8_t>(170 + 60 * v + 25 * sun),
                         static_cast<std::uint8_t>(200 + 40 * v), 255});
        }
    }
    return t;
}

// Corners run clockwise from the top left; the triangles share the diagonal from top right to
// bottom left, the same split as in BareWater's drawSky. The texture's v is 1 along the top edge
// here, while drawSky has 0 there.
void quad(engine::Mesh& m, float halfW, float halfH) {
    const engine::Vec3 v[] = {{-halfW, halfH, 0}, {halfW, halfH, 0}, {halfW, -halfH, 0}, {-halfW, -halfH, 0}};
    const engine::Vec2 uv[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const int tri[] = {0, 1, 3, 1, 2, 3};
    m.setVertices(v);
    m.setUV(uv);
    m.setTriangles(tri);
}

// ---- through the engine ----------------------------------------------------------------------

void EngineWater(benchmark::State& state, int quality) {
    engine::ApplicationConfig config;
    config.headless = true;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    engine::registerPresentationTypes();
    engine::Platform::setTargetFrameRate(0);
    engine::Display display(app,
                            {.width = kWidth, .height = kHeight, .vsync = false, .renderEveryFrame = true});
    auto& world = app.world();
    auto& cam = world.createObject("Main Camera");
    cam.transform().localPosition = {0, 0, -10};
    auto& camera = cam.addComponent<engine::Camera>();
    camera.orthographicSize = kOrtho;
    auto& sky = world.createObject("Sky");
    auto mesh = std::make_shared<engine::Mesh>();
    quad(*mesh, kOrtho * 1.3f, kOrtho * 1.3f);
    sky.addComponent<engine::MeshFilter>().mesh = mesh;
    auto& r = sky.addComponent<engine::MeshRenderer>();
    r.material = engine::Material::create("Unlit/Texture");
    r.material->mainTexture = skyPicture();
    auto& waterObject = world.createObject("Water");
    auto& water = waterObject.addComponent<mechanisms::WaterFX>();
    water.m_targetCamera = engine::Handle<engine::Camera>(camera);
    // The same number is the enum value here and the divisor of the off-screen picture's size in
    // BareWater, so a level compares like with like only while the two agree.
    water.m_qualityLevel = static_cast<mechanisms::WaterFX::QualityLevel>(quality);
    water.m_yPosition = kWaterLine;
    water.m_zOffset = 5;
    water.m_sortingOrderInLayer = 1;
    water.m_displacementMap1 = engine::AssetRef{"builtin/noise"};
    water.m_displacementMap2 = engine::AssetRef{"builtin/noise"};
    // Transparency and distortion have counterparts in BareWater, written there as vertex alpha
    // 230 (0.9 * 255 = 229.5) and the factor 0.06; change both sides together.
    water.m_transparency = 0.9f;
    water.m_distorsionAmount = 0.06f;
    for (auto _ : state) {
        // A fixed step of 1/60 second, matching the t increment in BareWater, keeps the animation
        // independent of how long a frame takes to draw.
        app.frame(1.0f / 60.0f);
    }
    if (water.waterPicture()) {
        state.counters["picture_width"] = water.waterPicture()->width();
    }
    world.clearAll();
}

// ---- bare SDL --------------------------------------------------------------------------------

struct Sampler {
    const engine::Texture* t;
    // Bilinear and wrapped, as the water material reads its maps.
    engine::Color at(float u, float v) const {
        u -= std::floor(u);
        v -= std::floor(v);
        // Half a pixel is taken off because pixel centres lie at half positions. In a map 256
        // wide, u = 0 gives x = -0.5, so x0 = -1 and fx = 0.5: an even mix of columns 255 and 0
        // once px has wrapped them.
        const float x = u * static_cast<float>(t->width()) - 0.5f,
                    y = v * static_cast<float>(t->height()) - 0.5f;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
        auto px = [this](int xx, int yy) {
            const int w = t->width(), h = t->height();
            // % keeps the sign of its left operand, so adding the size and reducing again turns -1
            // into w - 1.
            return engine::toColor(t->pixel(((xx % w) + w) % w, ((yy % h) + h) % h));
        };
        const engine::Color a = px(x0, y0), b = px(x0 + 1, y0), c = px(x0, y0 + 1), d = px(x0 + 1, y0 + 1);
        const float top = a.r + (b.r - a.r) * fx, bottom = c.r + (d.r - c.r) * fx;
        const float topG = a.g + (b.g - a.g) * fx, bottomG = c.g + (d.g - c.g) * fx;
        return {top + (bottom - top) * fy, topG + (bottomG - topG) * fy, 0, 1};
    }
};

void BareWater(benchmark::State& state, int quality) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    const auto skyPixels = skyPicture();
    SDL_Texture* sky = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 256, 256);
    SDL_UpdateTexture(sky, nullptr, skyPixels->pixels().data(), 256 * 4);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            kWidth / quality, kHeight / quality);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    const Sampler noise{engine::Assets::builtin("noise").get()};
    // The sky quad (1.3 times the view) as seen by a camera of this half height centred at cy.
    auto drawSky = [&](float halfH, float cy, int w, int h) {
        const float halfW = halfH * static_cast<float>(w) / static_cast<float>(h);
        const float s = kOrtho * 1.3f;
        auto p = [&](float x, float y) {
            // World to pixels, with y flipped. With halfH = 5, cy = 0 and h = 960, y = -1 gives
            // (0.5 + 0.1) * 960 = 576, the same row as lineY below.
            return SDL_FPoint{(x / halfW * 0.5f + 0.5f) * static_cast<float>(w),
                              (0.5f - (y - cy) / halfH * 0.5f) * static_cast<float>(h)};
        };
        const SDL_Color white{255, 255, 255, 255};
        const SDL_Vertex q[4] = {{p(-s, s), white, {0, 0}},
                                 {p(s, s), white, {1, 0}},
                                 {p(s, -s), white, {1, 1}},
                                 {p(-s, -s), white, {0, 1}}};
        const int idx[6] = {0, 1, 3, 1, 2, 3};
        SDL_RenderGeometry(r, sky, q, 4, idx, 6);
    };
    std::vector<SDL_Vertex> grid(static_cast<std::size_t>((kCols + 1) * (kRows + 1)));
    std::vector<int> indices;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            // The cell's top left, top right, bottom left and bottom right points. The first cell
            // is 0, 1, 25, 26, since a row has 25 points. The indices never change, so they are
            // built once, while the vertices are rewritten for each frame.
            const int a = j * (kCols + 1) + i, b = a + 1, c = a + kCols + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    // The capture sees 6 units either side of the water line, y from -7 to 5. The sky quad ends at
    // -6.5, so the strip below it keeps the clear colour.
    const float captureHalf = kOrtho * 1.2f;
    const float pxPerUnit = kHeight / (2 * kOrtho);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, 48, 77, 120, 255);
        SDL_RenderClear(r);
        drawSky(captureHalf, kWaterLine, kWidth / quality, kHeight / quality);
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderClear(r);
        drawSky(kOrtho, 0, kWidth, kHeight);
        // Below the line: the capture mirrored, each grid point displaced by the two maps.
        const float lineY = kHeight * 0.5f - kWaterLine * pxPerUnit;
        // This comes to 576 + 6 * 96 = 1152, and halfWpx to 324, so the grid runs past the bottom
        // and both sides of the 540 by 960 view.
        const float bottomY = lineY + captureHalf * pxPerUnit;
        const float halfWpx = captureHalf * pxPerUnit * kWidth / kHeight;
        for (int j = 0; j <= kRows; ++j) {
            // sv runs from 0.5 to 1, so the 1 - sv used below goes from the middle of the capture,
            // which is the water line, up to its top edge. That does the mirroring: the lower a
            // grid row is on screen, the higher it reads.
            const float sv = 0.5f + 0.5f * static_cast<float>(j) / kRows;
            const float depth = static_cast<float>(j) / kRows;
            for (int i = 0; i <= kCols; ++i) {
                const float su = static_cast<float>(i) / kCols;
                const float amount = 0.06f * (0.25f + 0.75f * depth);
                const engine::Color d1 = noise.at(su * 2 + 1 + t * 0.04f, sv * 3);
                const engine::Color d2 = noise.at(su * 3 - 1 - t * 0.02f, sv * 2 + t * 0.01f);
                // A map value of 0.5 means no shift. amount grows from 0.015 at the water line to
                // 0.06 at the last row, before the further depth factor in tex_coord.
                const float du = ((d1.r - 0.5f) + (d2.r - 0.5f)) * amount;
                const float dv = ((d1.g - 0.5f) + (d2.g - 0.5f)) * amount * 0.5f;
                const float fade = 1 - 0.35f * depth;
                const auto k = static_cast<Uint8>(255 * fade);
                SDL_Vertex& v = grid[static_cast<std::size_t>(j * (kCols + 1) + i)];
                v.position = {kWidth * 0.5f + (su * 2 - 1) * halfWpx, lineY + (bottomY - lineY) * depth};
                v.color = {k, k, k, 230};
                // Displaced coordinates can pass the edge: in the last row 1 - sv is 0, so a
                // negative dv would read outside the capture without the clamp.
                v.tex_coord = {std::clamp(su + du * (0.3f + depth), 0.0f, 1.0f),
                               std::clamp(1 - sv + dv * (0.3f + depth), 0.0f, 1.0f)};
            }
        }
        SDL_RenderGeometry(r, target, grid.data(), static_cast<int>(grid.size()), indices.data(),
                           static_cast<int>(indices.size()));
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(target);
    SDL_DestroyTexture(sky);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Of the repetitions only the median is kept. A run that failed leaves no entry, so
            // main leaves its level out of the ratios.
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                g_ns[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

const std::pair<const char*, int> kLevels[] = {{"max", 1}, {"best", 2}, {"medium", 4}, {"low", 8}};

} // namespace

int main(int argc, char** argv) {
    // The engine's and the bare program's repetitions take turns in a random order, so a slow
    // spell of the machine falls on both sides rather than on one.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The flag goes right after the program name, ahead of the caller's own arguments. It lives in
    // a writable array because args holds char*, not const char*.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    for (const auto& [name, quality] : kLevels) {
        benchmark::RegisterBenchmark((std::string("EngineWater/") + name).c_str(), EngineWater, quality)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("BareWater/") + name).c_str(), BareWater, quality)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, quality] : kLevels) {
        const auto e = g_ns.find(std::string("EngineWater/") + name),
                   b = g_ns.find(std::string("BareWater/") + name);
        // A filter on the command line may leave only one side of a level; a ratio needs both.
        if (e != g_ns.end() && b != g_ns.end()) {
            bench::report((std::string("water_") + name).c_str(), e->second, b->second, "ms/frame");
        }
    }
    benchmark::Shutdown();
    return 0;
}

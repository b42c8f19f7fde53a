/*
 * Owns the window and its renderer, draws the frames and turns SDL events into input. When the
 * output does not have the frame's shape, enterFrame redirects drawing to a stage texture,
 * renderNow fills it, sampleFrameEdges reads its border colours, leaveFrame ends the redirection
 * and composeFrame places the picture in the output with faded fills beside it. Hooks on the
 * application's frame stages drive the event system, the drawing and the polling of SDL. Without a
 * window a surface renderer is used, and frames are then drawn only on request unless the config
 * asks for every one.
 */
#include "engine/render/display.hpp"

#include "engine/application.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/ui/event_system.hpp"
#include "world_renderer.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Display* g_display = nullptr;

constexpr int kEdgeBands = 24;    // colour samples down each outer edge of the frame
constexpr int kSampleEvery = 6;   // frames between two looks at the edges
constexpr float kFillFade = 0.6f; // how far the fill fades towards the clear colour at the window's edge
constexpr float kFeather = 0.05f; // of the frame's width (or height): its edges melt into the fill

// Averages a rectangle of 8-bit pixels into channels from 0 to 1. The factor includes the 255, so
// two pixels with red 255 and 0 give 0.5. The result is opaque whatever the pixels' alpha, and an
// empty rectangle gives black.
Color averageOf(const Texture& t, int x0, int y0, int w, int h) {
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Color32 c = t.pixel(x, y);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    }
    const float k = n > 0 ? 1.0f / (255.0f * static_cast<float>(n)) : 0.0f;
    return {r * k, g * k, b * k, 1};
}

} // namespace

// Finds the largest centred rectangle of the given width-to-height ratio inside the output. Full
// width is tried first; if that comes out too tall, the height decides. For 1000 x 800 and aspect
// 0.5 the height would be 2000, so the frame becomes 400 x 800 at x = 300.
RectI fitFrame(SizeI output, float aspect) {
    const int w = std::max(1, output.w), h = std::max(1, output.h);
    int fw = w;
    int fh = static_cast<int>(std::lround(static_cast<float>(w) / aspect));
    if (fh > h) {
        fh = h;
        fw = std::min(w, static_cast<int>(std::lround(static_cast<float>(h) * aspect)));
    }
    fw = std::max(1, fw), fh = std::max(1, fh);
    return {(w - fw) / 2, (h - fh) / 2, fw, fh};
}

// Reports a change only when the state flips: MINIMIZED followed by HIDDEN gives one ToBackground
// and then None. Several events can announce the same return to the screen, and the flag lets just
// the first of them through.
WindowPresence::Change WindowPresence::onWindowEvent(int event) {
    switch (event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        if (!background_) {
            background_ = true;
            return Change::ToBackground;
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: // a window that has the keyboard is on the screen
        if (background_) {
            background_ = false;
            return Change::ToForeground;
        }
        break;
    default:
        // Focus moving to another window: the person reads elsewhere, the meditation goes on.
        break;
    }
    return Change::None;
}

Display* Display::current() {
    return g_display;
}

Display::Display(Application& app, DisplayConfig config) : app_(app), config_(std::move(config)) {
    if (!app.headless()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::error(std::string("Cannot start the video system: ") + SDL_GetError() +
                       "; drawing off-screen");
        } else {
            videoStarted_ = true;
            // Keeps SDL from sending touches as mouse events too; pumpEvents also skips any that
            // carry SDL_TOUCH_MOUSEID.
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
            int w = config_.width, h = config_.height;
            SDL_Rect usable;
            // Heights above nine tenths of the usable screen are scaled down, and the width with
            // them. With 1000 usable and a configured 900 x 1600, shrink is 0.5625 and the window
            // becomes 506 x 900.
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
                // A phone-shaped window that fits the screen.
                const float shrink = static_cast<float>(usable.h) * 0.9f / static_cast<float>(h);
                w = static_cast<int>(static_cast<float>(w) * shrink);
                h = static_cast<int>(static_cast<float>(h) * shrink);
            }
            window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) {
                Log::error(std::string("Cannot open the window: ") + SDL_GetError() + "; drawing off-screen");
            } else {
                SDL_SetWindowMinimumSize(window_, 180, 320);
                renderer_ = createWindowRenderer(window_, config_.preferHardware, config_.vsync);
                // A window without a renderer is given up, which leads to the off-screen surface
                // below and makes window_ a reliable test for being on screen.
                if (!renderer_) {
                    SDL_DestroyWindow(window_);
                    window_ = nullptr;
                }
            }
            SDL_StopTextInput(); // only a focused field takes typing
        }
    }
    // Reached when the application is headless, or when the video system, the window or its
    // renderer failed to start.
    if (!renderer_) {
        renderer_ = createSurfaceRenderer(config_.width, config_.height);
    }
    if (!renderer_) {
        throw std::runtime_error("no renderer could be made");
    }
    Log::info("Renderer: " + renderer_->name() + (renderer_->isHardware() ? " (hardware)" : " (software)") +
              (window_ ? "" : ", off-screen"));
    updateScreenSize();
    g_display = this;

    EventSystem::current().reset();
    // The event system decides when typing is wanted and this callback passes it on to SDL. It
    // captures this, so the destructor has to take it back.
    EventSystem::current().setTextInputSwitch([this](bool on) {
        if (window_) {
            on ? SDL_StartTextInput() : SDL_StopTextInput();
        }
    });
    hooks_.emplace_back(
        app.addHook(FrameStage::PlatformEvents, [](float) { EventSystem::current().process(); }));
    hooks_.emplace_back(app.addHook(FrameStage::Render, [this](float) { onRender(); }));
    hooks_.emplace_back(app.addHook(FrameStage::EndOfFrame, [this](float) { pumpEvents(); }));
}

Display::~Display() {
    // The hooks go first because their callbacks use this object. The renderer goes before the
    // window it draws to, and the video system after both.
    hooks_.clear();
    EventSystem::current().setTextInputSwitch({});
    EventSystem::current().reset();
    renderer_.reset();
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (g_display == this) {
        g_display = nullptr;
    }
}

// Works out where the frame sits in the output and tells Screen its size. While staged_ is set the
// screen is redirected to the stage, so the layout found before is kept instead of being fitted a
// second time.
void Display::updateScreenSize() {
    if (!staged_) {
        const SizeI out = renderer_->outputSize();
        density_ = 1;
        if (window_) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            // Output pixels per window unit: an output 2000 wide in a window 1000 wide gives 2.
            density_ = ww > 0 ? static_cast<float>(out.w) / static_cast<float>(ww) : 1.0f;
        }
        frame_ = window_ || config_.letterboxHeadless ? fitFrame(out, config_.portraitAspect)
                                                      : RectI{0, 0, out.w, out.h};
    }
    Screen::set(frame_.w, frame_.h, density_);
}

// Output y runs down from the top, frame y runs up from the bottom edge. With a 400 x 800 frame at
// (300, 0), the output point (350, 100) becomes (50, 700). Points beside the frame are not
// clamped: they come out negative or beyond its size.
Vec2 Display::outputToFrame(Vec2 p) const {
    return {p.x - static_cast<float>(frame_.x), static_cast<float>(frame_.y + frame_.h) - p.y};
}

// Hands the old renderer back to the caller, who then owns it and can pass it in again to restore
// it.
std::unique_ptr<Renderer> Display::replaceRenderer(std::unique_ptr<Renderer> renderer) {
    std::swap(renderer, renderer_);
    return renderer;
}

// Returns true only to the call that began the redirection, and that caller must end it with
// leaveFrame. A nested call, such as capture() inside onRender, gets false and leaves the stage
// alone. A frame that fills the whole output needs no stage.
bool Display::enterFrame() {
    updateScreenSize();
    const SizeI out = renderer_->outputSize();
    if (staged_ || frame_ == RectI{0, 0, out.w, out.h}) {
        return false;
    }
    if (!stage_ || stage_->width() != frame_.w || stage_->height() != frame_.h) {
        stage_ = Texture::createRenderTarget(frame_.w, frame_.h);
        // A new stage makes the old edge colours out of date, so the counter is put at its limit
        // and the next sampleFrameEdges call reads at once.
        framesSinceSample_ = kSampleEvery;
    }
    renderer_->redirectScreen(stage_.get());
    staged_ = true;
    return true;
}

void Display::leaveFrame() {
    if (staged_) {
        renderer_->redirectScreen(nullptr);
        staged_ = false;
    }
}

void Display::sampleFrameEdges() {
    // Reading pixels back can stall a hardware renderer, so five calls reuse the last colours and
    // the sixth reads again. An empty list forces a read.
    if (++framesSinceSample_ < kSampleEvery && !edgeColours_.empty()) {
        return;
    }
    framesSinceSample_ = 0;
    // This has to run before leaveFrame: a null target means the stage only while the screen is
    // redirected.
    renderer_->setTarget(nullptr); // the frame
    // A window wider than the frame is filled at the sides, a taller one above and below.
    const bool wide = frame_.x > 0;
    const int length = wide ? frame_.h : frame_.w;
    // Thin strips are read along two opposite edges, at most four pixels deep and less if the
    // frame itself is smaller. The first strip becomes side 0 in composeFrame, the second side 1.
    const int strip = std::min(4, wide ? frame_.w : frame_.h);
    auto first = Texture::create(wide ? strip : length, wide ? length : strip);
    auto second = Texture::create(first->width(), first->height());
    if (wide) {
        renderer_->readPixels({0, 0, strip, length}, *first);
        renderer_->readPixels({frame_.w - strip, 0, strip, length}, *second);
    } else {
        renderer_->readPixels({0, 0, length, strip}, *first);
        renderer_->readPixels({0, frame_.h - strip, length, strip}, *second);
    }
    edgeColours_.clear();
    for (const auto* t : {first.get(), second.get()}) {
        for (int band = 0; band < kEdgeBands; ++band) {
            // Integer cuts leave no gaps: with length 100, band 0 covers pixels 0 to 3, band 1
            // covers 4 to 7 and band 5 covers 20 to 24. If length is below kEdgeBands, max still
            // gives each band one pixel.
            const int a = band * length / kEdgeBands, b = std::max(a + 1, (band + 1) * length / kEdgeBands);
            edgeColours_.push_back(wide ? averageOf(*t, 0, a, strip, b - a)
                                        : averageOf(*t, a, 0, b - a, strip));
        }
    }
}

// Runs after leaveFrame, so that the null target is the real output. It paints from back to front:
// clear colour, fills beside the frame, the stage picture, then the feather over the seams.
void Display::composeFrame() {
    renderer_->setTarget(nullptr);
    renderer_->setClip(std::nullopt);
    renderer_->clear(config_.clearColor);
    const SizeI out = renderer_->outputSize();
    const bool wide = frame_.x > 0;
    const int quad[] = {0, 1, 2, 0, 2, 3};
    auto vertex = [](float x, float y, Color c, float u = 0, float v = 0) {
        return RenderVertex{x, y, toColor32(c), u, v};
    };
    // The list holds the bands of one edge followed by those of the other. With any other size the
    // fills are left out and the clear colour shows.
    if (edgeColours_.size() == 2 * kEdgeBands) {
        // The frame's edge colours carry on outwards and fade: no hard border, nothing stuck in a corner.
        const float length = static_cast<float>(wide ? frame_.h : frame_.w);
        const float start = static_cast<float>(wide ? frame_.y : frame_.x);
        for (int side = 0; side < 2; ++side) {
            const Color* c = &edgeColours_[static_cast<std::size_t>(side * kEdgeBands)];
            // Each fill reaches from the frame's edge (seam) to the window's edge (rim). For a
            // frame 400 wide at x = 300 in an output 1000 wide, side 0 runs from 300 to 0 and side
            // 1 from 700 to 1000.
            const float seam = static_cast<float>(wide ? (side == 0 ? frame_.x : frame_.x + frame_.w)
                                                       : (side == 0 ? frame_.y : frame_.y + frame_.h));
            const float rim = side == 0 ? 0.0f : static_cast<float>(wide ? out.w : out.h);
            auto at = [&](int k) { // colour at the boundary between bands k - 1 and k
                const Color a = c[std::clamp(k - 1, 0, kEdgeBands - 1)];
                const Color b = c[std::clamp(k, 0, kEdgeBands - 1)];
                return lerp(a, b, 0.5f);
            };
            for (int k = 0; k < kEdgeBands; ++k) {
                const float p0 = start + length * static_cast<float>(k) / kEdgeBands;
                const float p1 = start + length * static_cast<float>(k + 1) / kEdgeBands;
                // Neighbouring bands share the mixed colour at their boundary, so the fill shows
                // no steps between them. The first and last ends have no neighbour and take the
                // plain band colour.
                const Color c0 = k == 0 ? c[0] : at(k);
                const Color c1 = k == kEdgeBands - 1 ? c[kEdgeBands - 1] : at(k + 1);
                // At the rim the colour has gone 0.6 of the way to the clear colour: a channel of
                // 0.5 over a clear value of 0 ends at 0.2.
                const Color f0 = lerp(c0, config_.clearColor, kFillFade);
                const Color f1 = lerp(c1, config_.clearColor, kFillFade);
                RenderVertex v[4];
                if (wide) {
                    v[0] = vertex(seam, p0, c0), v[1] = vertex(rim, p0, f0), v[2] = vertex(rim, p1, f1),
                    v[3] = vertex(seam, p1, c1);
                } else {
                    v[0] = vertex(p0, seam, c0), v[1] = vertex(p0, rim, f0), v[2] = vertex(p1, rim, f1),
                    v[3] = vertex(p1, seam, c1);
                }
                renderer_->drawTriangles(nullptr, v, quad, BlendMode::Opaque);
            }
        }
    }
    const float x0 = static_cast<float>(frame_.x), y0 = static_cast<float>(frame_.y);
    const float x1 = x0 + static_cast<float>(frame_.w), y1 = y0 + static_cast<float>(frame_.h);
    const Color white{1, 1, 1, 1};
    const RenderVertex picture[] = {vertex(x0, y0, white, 0, 0), vertex(x1, y0, white, 1, 0),
                                    vertex(x1, y1, white, 1, 1), vertex(x0, y1, white, 0, 1)};
    stage_->setFilterMode(FilterMode::Point); // drawn at its own size
    renderer_->drawTriangles(stage_.get(), picture, quad, BlendMode::Opaque);
    featherSeams();
}

void Display::featherSeams() {
    if (edgeColours_.size() != 2 * kEdgeBands) {
        return;
    }
    // The edge colours fade into the frame over a few pixels, so the frame has no hard border.
    const bool wide = frame_.x > 0;
    const float length = static_cast<float>(wide ? frame_.h : frame_.w);
    const float start = static_cast<float>(wide ? frame_.y : frame_.x);
    // A frame 400 wide gets a feather of 20 pixels; the lower limit keeps 2 pixels for tiny
    // frames.
    const float feather = std::max(2.0f, kFeather * static_cast<float>(wide ? frame_.w : frame_.h));
    const int quad[] = {0, 1, 2, 0, 2, 3};
    for (int side = 0; side < 2; ++side) {
        const float seam = static_cast<float>(wide ? (side == 0 ? frame_.x : frame_.x + frame_.w)
                                                   : (side == 0 ? frame_.y : frame_.y + frame_.h));
        // The strip lies inside the frame on both sides, over the picture already drawn, which is
        // why it is blended and not opaque.
        const float inner = side == 0 ? seam + feather : seam - feather;
        for (int k = 0; k < kEdgeBands; ++k) {
            const Color c = edgeColours_[static_cast<std::size_t>(side * kEdgeBands + k)];
            // Both ends carry the band's own colour and differ only in alpha, so the strip thins
            // out without shifting towards another colour.
            const Color32 solid = toColor32(c), clear = toColor32(c.withAlpha(0));
            const float p0 = start + length * static_cast<float>(k) / kEdgeBands;
            const float p1 = start + length * static_cast<float>(k + 1) / kEdgeBands;
            RenderVertex v[4];
            if (wide) {
                v[0] = {seam, p0, solid}, v[1] = {inner, p0, clear}, v[2] = {inner, p1, clear},
                v[3] = {seam, p1, solid};
            } else {
                v[0] = {p0, seam, solid}, v[1] = {p0, inner, clear}, v[2] = {p1, inner, clear},
                v[3] = {p1, seam, solid};
            }
            renderer_->drawTriangles(nullptr, v, quad, BlendMode::Alpha);
        }
    }
}

// Draws one whole picture into the current screen, which is the stage while one is set. It neither
// stages nor presents; onRender and capture take care of what surrounds it.
void Display::renderNow() {
    updateScreenSize();
    renderer_->setTarget(nullptr);
    renderer_->setClip(std::nullopt);
    renderer_->clear(config_.clearColor);
    renderAllCameras(*renderer_);
    // The cameras may have left one of their textures as the target. Readbacks come before the
    // canvases, so their pictures show the world without the interface on top.
    renderer_->setTarget(nullptr);
    serveReadbacks();
    renderCanvases(*renderer_);
}

// Queues a copy of part of the world picture. The next renderNow calls done, with null if the
// rectangle is empty or cannot be read. A waiting request also makes a headless display draw.
void Display::requestWorldReadback(RectI rect, std::function<void(TexturePtr)> done) {
    readbacks_.push_back({rect, std::move(done)});
}

void Display::serveReadbacks() {
    if (readbacks_.empty()) {
        return;
    }
    // The queue is moved out before any callback runs, so a callback may ask for another readback
    // without disturbing this loop; that one is served at the next drawing.
    auto requests = std::move(readbacks_);
    readbacks_.clear();
    for (auto& r : requests) {
        TexturePtr picture;
        if (r.rect.w > 0 && r.rect.h > 0) {
            picture = Texture::create(r.rect.w, r.rect.h);
            if (!renderer_->readPixels(r.rect, *picture)) {
                picture = nullptr;
            }
        }
        if (r.done) {
            r.done(std::move(picture));
        }
    }
}

// Draws a fresh picture and reads it back. Inside onRender the stage may already be set, and then
// it stays set for the caller; called on its own, this method enters and leaves the frame itself.
TexturePtr Display::capture() {
    const bool own = enterFrame(); // pictures are of the frame
    renderNow();
    const SizeI size = renderer_->outputSize();
    auto t = Texture::create(size.w, size.h);
    renderer_->readPixels({0, 0, size.w, size.h}, *t);
    // Whatever was drawn shows as it is: a screenshot is opaque.
    auto px = t->editPixels();
    // Each pixel has four bytes with alpha last, so the loop touches bytes 3, 7, 11 and so on.
    for (std::size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    if (own) {
        leaveFrame();
    }
    return t;
}

// Only queues the request. The file is written and done is called during the next onRender, which
// a waiting screenshot also brings about on a headless display.
void Display::requestScreenshot(std::filesystem::path path, std::function<void(bool)> done) {
    screenshots_.push_back({std::move(path), std::move(done)});
}

// Works only off-screen, as a window's size is read from the window itself. The config and the
// layout change only if the renderer accepted the new size.
void Display::resize(int width, int height) {
    if (!window_ && resizeSurfaceRenderer(*renderer_, std::max(1, width), std::max(1, height))) {
        config_.width = width;
        config_.height = height;
        updateScreenSize();
    }
}

void Display::onRender() {
    if (!window_ && !config_.renderEveryFrame && screenshots_.empty() && readbacks_.empty()) {
        return; // headless: pictures only when asked for
    }
    // Staging starts before capture(), so one drawing serves both the screenshots and the window.
    // All waiting requests are written from that same picture.
    const bool staged = enterFrame();
    if (!screenshots_.empty()) {
        const TexturePtr frame = capture();
        auto requests = std::move(screenshots_);
        screenshots_.clear();
        for (auto& r : requests) {
            std::error_code ec;
            if (r.path.has_parent_path()) {
                // The error code keeps a failure here from throwing; the result of savePNG decides
                // what is logged and passed to done.
                std::filesystem::create_directories(r.path.parent_path(), ec);
            }
            std::string error;
            const bool ok = frame->savePNG(r.path, &error);
            if (ok) {
                Log::info("Screenshot written: " + r.path.string());
            } else {
                Log::error("Cannot write the screenshot " + r.path.string() + ": " + error);
            }
            if (r.done) {
                r.done(ok);
            }
        }
    } else {
        renderNow();
    }
    if (staged) {
        sampleFrameEdges();
        leaveFrame();
        composeFrame();
    }
    renderer_->present();
}

// Drains SDL's queue into Input, the event system and the application. Mouse positions arrive in
// window units and are scaled by density to output pixels, while finger positions are fractions of
// the window and are scaled by the output size. Pointer 0 is the mouse; fingers count from 1.
void Display::pumpEvents() {
    if (!window_) {
        return;
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const SizeI out = renderer_->outputSize();
    const float density = static_cast<float>(out.w) / static_cast<float>(std::max(1, ww));
    // Touches land in the frame, wherever it sits in the window.
    auto mousePixels = [&](int x, int y) {
        return outputToFrame({static_cast<float>(x) * density, static_cast<float>(y) * density});
    };
    auto fingerPixels = [&](float x, float y) {
        return outputToFrame({x * static_cast<float>(out.w), y * static_cast<float>(out.h)});
    };
    // Going away drops the focus and then pauses; coming back undoes the two in reverse order.
    auto presence = [&](WindowPresence::Change change) {
        if (change == WindowPresence::Change::ToBackground) {
            app_.notifyFocus(false);
            app_.notifyPause(true);
        } else if (change == WindowPresence::Change::ToForeground) {
            app_.notifyPause(false);
            app_.notifyFocus(true);
        }
    };
    // Gives each finger a small number, its slot plus one, and keeps it until the finger lifts. If
    // fingers A and B hold 1 and 2 and A lifts, its slot becomes -1 and the next new finger gets 1
    // while B stays 2. An unknown finger gives -1 unless create is set.
    auto fingerIndex = [&](SDL_FingerID id, bool create) -> int {
        for (std::size_t i = 0; i < fingers_.size(); ++i) {
            if (fingers_[i] == static_cast<long long>(id)) {
                return static_cast<int>(i) + 1;
            }
        }
        if (!create) {
            return -1;
        }
        for (std::size_t i = 0; i < fingers_.size(); ++i) {
            if (fingers_[i] == -1) {
                fingers_[i] = static_cast<long long>(id);
                return static_cast<int>(i) + 1;
            }
        }
        fingers_.push_back(static_cast<long long>(id));
        return static_cast<int>(fingers_.size());
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            Platform::quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Input::touchDown(0, mousePixels(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Only movement with the left button held counts as a touch; plain hovering is not
            // passed on.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
                Input::touchMove(0, mousePixels(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Input::touchUp(0, mousePixels(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            EventSystem::current().scroll(mousePixels(mx, my), e.wheel.preciseY);
            break;
        }
        case SDL_FINGERDOWN:
            Input::touchDown(fingerIndex(e.tfinger.fingerId, true), fingerPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            // A finger whose press was not seen here has no number, so its movement is dropped.
            if (int i = fingerIndex(e.tfinger.fingerId, false); i > 0) {
                Input::touchMove(i, fingerPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (int i = fingerIndex(e.tfinger.fingerId, false); i > 0) {
                Input::touchUp(i, fingerPixels(e.tfinger.x, e.tfinger.y));
                // The slot is marked free, not erased, because erasing it would change the numbers
                // of fingers still down.
                fingers_[static_cast<std::size_t>(i - 1)] = -1;
            }
            break;
        case SDL_KEYDOWN:
            Input::keyDown(e.key.keysym.sym);
            break;
        case SDL_KEYUP:
            Input::keyUp(e.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            Input::typeUtf8(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateScreenSize();
            }
            presence(presence_.onWindowEvent(e.window.event));
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // App events go through the same WindowPresence as window events, so a switch
            // announced by both is passed on once.
            presence(presence_.onWindowEvent(SDL_WINDOWEVENT_MINIMIZED));
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            presence(presence_.onWindowEvent(SDL_WINDOWEVENT_RESTORED));
            break;
        default:
            break;
        }
    }
}

} // namespace engine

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

namespace engine {

namespace {

Display* g_display = nullptr;

// Decodes UTF-8 typed text into code points; malformed bytes are dropped.
void typeUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::int32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F, extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F, extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07, extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (ok) {
            Input::typeText(cp);
        }
    }
}

} // namespace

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
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
            int w = config_.width, h = config_.height;
            SDL_Rect usable;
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
                if (!renderer_) {
                    SDL_DestroyWindow(window_);
                    window_ = nullptr;
                }
            }
            SDL_StopTextInput(); // only a focused field takes typing
        }
    }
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

void Display::updateScreenSize() {
    const SizeI out = renderer_->outputSize();
    float density = 1;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        density = ww > 0 ? static_cast<float>(out.w) / static_cast<float>(ww) : 1.0f;
    }
    Screen::set(out.w, out.h, density);
}

void Display::renderNow() {
    updateScreenSize();
    renderer_->setTarget(nullptr);
    renderer_->setClip(std::nullopt);
    renderer_->clear(config_.clearColor);
    renderAllCameras(*renderer_);
    renderer_->setTarget(nullptr);
    renderCanvases(*renderer_);
}

TexturePtr Display::capture() {
    renderNow();
    const SizeI size = renderer_->outputSize();
    auto t = Texture::create(size.w, size.h);
    renderer_->readPixels({0, 0, size.w, size.h}, *t);
    // Whatever was drawn shows as it is: a screenshot is opaque.
    auto px = t->editPixels();
    for (std::size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    return t;
}

void Display::requestScreenshot(std::filesystem::path path, std::function<void(bool)> done) {
    screenshots_.push_back({std::move(path), std::move(done)});
}

void Display::resize(int width, int height) {
    if (!window_ && resizeSurfaceRenderer(*renderer_, std::max(1, width), std::max(1, height))) {
        config_.width = width;
        config_.height = height;
        updateScreenSize();
    }
}

void Display::onRender() {
    if (!window_ && !config_.renderEveryFrame && screenshots_.empty()) {
        return; // headless: pictures only when asked for
    }
    if (!screenshots_.empty()) {
        const TexturePtr frame = capture();
        auto requests = std::move(screenshots_);
        screenshots_.clear();
        for (auto& r : requests) {
            std::error_code ec;
            if (r.path.has_parent_path()) {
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
    renderer_->present();
}

void Display::pumpEvents() {
    if (!window_) {
        return;
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const SizeI out = renderer_->outputSize();
    const float density = static_cast<float>(out.w) / static_cast<float>(std::max(1, ww));
    auto mousePixels = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * density, static_cast<float>(wh - y) * density};
    };
    auto fingerPixels = [&](float x, float y) {
        return Vec2{x * static_cast<float>(out.w), (1 - y) * static_cast<float>(out.h)};
    };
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
            if (int i = fingerIndex(e.tfinger.fingerId, false); i > 0) {
                Input::touchMove(i, fingerPixels(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERUP:
            if (int i = fingerIndex(e.tfinger.fingerId, false); i > 0) {
                Input::touchUp(i, fingerPixels(e.tfinger.x, e.tfinger.y));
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
            typeUtf8(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                app_.notifyFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                app_.notifyFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                app_.notifyPause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                app_.notifyPause(false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateScreenSize();
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            app_.notifyPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            app_.notifyPause(false);
            break;
        default:
            break;
        }
    }
}

} // namespace engine

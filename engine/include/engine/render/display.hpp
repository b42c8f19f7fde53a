#pragma once
// The display: the window (or, headless, an off-screen surface), its renderer, and the frame
// hooks that make the engine draw and listen.
//   PlatformEvents  the user-interface event system sends this frame's pointer events
//   Render          cameras into their targets, cameras onto the screen, canvases; screenshots;
//                   present. Headless frames draw only when a picture is asked for (or always,
//                   with renderEveryFrame).
//   EndOfFrame      SDL events are read into Input for the next frame: mouse as touch 0, fingers
//                   as touches 1.., keys, typed text, wheel, focus, minimise, resize, quit.
// One display per application; install it after the application exists.

#include "engine/callback_list.hpp"
#include "engine/render/renderer.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class Application;

struct DisplayConfig {
    int width = 540; // window points (headless: pixels); half the reference resolution
    int height = 960;
    std::string title = "Ulo";
    bool preferHardware = true;
    bool vsync = true;
    bool renderEveryFrame = false; // headless only
    Color clearColor{0.05f, 0.06f, 0.08f, 1};
};

class Display {
public:
    Display(Application& app, DisplayConfig config = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    static Display* current();

    Renderer& renderer() { return *renderer_; }
    bool hasWindow() const { return window_ != nullptr; }
    SDL_Window* window() const { return window_; }
    const DisplayConfig& config() const { return config_; }

    // Draws a whole frame now (cameras and canvases) without presenting it.
    void renderNow();
    // Draws a frame now and returns it as a texture of the output size.
    TexturePtr capture();
    // Writes a PNG of the frame drawn in this frame's render step; false if it cannot be written.
    void requestScreenshot(std::filesystem::path path, std::function<void(bool)> done = {});
    bool screenshotPending() const { return !screenshots_.empty(); }
    // Headless: draw at another size (the window's size follows the user).
    void resize(int width, int height);

private:
    void onRender();
    void pumpEvents();
    void updateScreenSize();

    Application& app_;
    DisplayConfig config_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    struct Request {
        std::filesystem::path path;
        std::function<void(bool)> done;
    };
    std::vector<Request> screenshots_;
    bool videoStarted_ = false;
    std::vector<long long> fingers_; // SDL finger id by touch index - 1; -1 when free
    std::vector<ScopedSubscription> hooks_;
};

} // namespace engine

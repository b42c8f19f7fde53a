#pragma once
// The display: the window (or, headless, an off-screen surface), its renderer, and the frame
// hooks that make the engine draw and listen.
//   PlatformEvents  the user-interface event system sends this frame's pointer events
//   Render          cameras into their targets, cameras onto the screen, world read-backs,
//                   canvases; screenshots; present. Headless frames draw only when a picture is
//                   asked for (or always, with renderEveryFrame).
//   EndOfFrame      SDL events are read into Input for the next frame: mouse as touch 0, fingers
//                   as touches 1.., keys, typed text, wheel, focus, minimise, resize, quit.
// A window of another shape than the portrait frame (1080 x 1920) shows the frame whole, centred,
// and fills the rest with the colours of the frame's edges fading out; touches are taken in the
// frame's pixels. Screen and pictures are the frame's. Another window taking the keyboard is not the
// application going away: only minimising or hiding the window is (focus lost and pause).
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
    float portraitAspect = 1080.0f / 1920.0f; // width over height of the frame
    bool letterboxHeadless = false; // tests: fit the frame into the off-screen surface as a window does
};

// The largest rectangle of this aspect centred in the output (pixels from the top left).
RectI fitFrame(SizeI output, float aspect);

// Which window events change whether the application is in the foreground.
class WindowPresence {
public:
    enum class Change { None, ToBackground, ToForeground };
    Change onWindowEvent(int sdlWindowEvent);
    bool inBackground() const { return background_; }

private:
    bool background_ = false;
};

class Display {
public:
    Display(Application& app, DisplayConfig config = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    static Display* current();

    Renderer& renderer() { return *renderer_; }
    // Puts another renderer in the display's place and hands back the one it had (a benchmark
    // stands a recording renderer in front of the real one). Null hands the old one back and
    // leaves the display without a renderer until the next call.
    std::unique_ptr<Renderer> replaceRenderer(std::unique_ptr<Renderer> renderer);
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
    // Hands over a rectangle (frame pixels from the top left) of this frame's world drawing: read in
    // the render step once every camera has drawn and before the interface, so a picture of the
    // world costs no second drawing. Null when the rectangle lies outside the frame. Headless frames
    // draw when one is pending.
    void requestWorldReadback(RectI rect, std::function<void(TexturePtr)> done);
    // Headless: draw at another size (the window's size follows the user).
    void resize(int width, int height);
    // Where the portrait frame sits in the output, and output pixels (top left) to frame pixels
    // (bottom left) as touches use them.
    RectI frame() const { return frame_; }
    Vec2 outputToFrame(Vec2 outputPixels) const;

private:
    void onRender();
    void pumpEvents();
    void updateScreenSize();
    bool enterFrame(); // true when the frame is drawn apart from the output
    void leaveFrame();
    void composeFrame();
    void featherSeams();
    void sampleFrameEdges();
    void serveReadbacks();

    Application& app_;
    DisplayConfig config_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    struct Request {
        std::filesystem::path path;
        std::function<void(bool)> done;
    };
    std::vector<Request> screenshots_;
    struct Readback {
        RectI rect;
        std::function<void(TexturePtr)> done;
    };
    std::vector<Readback> readbacks_;
    bool videoStarted_ = false;
    std::vector<long long> fingers_; // SDL finger id by touch index - 1; -1 when free
    std::vector<ScopedSubscription> hooks_;
    WindowPresence presence_;
    RectI frame_;
    TexturePtr stage_;                // the frame, when it does not fill the output
    bool staged_ = false;             // drawing into stage_ now
    std::vector<Color> edgeColours_;  // down the frame's two outer edges: left then right (or top, bottom)
    int framesSinceSample_ = 1 << 20; // the edges are looked at a few times a second
    float density_ = 1;
};

} // namespace engine

#pragma once
// Boots the engine headless in a temporary data folder for tests: runs frames, advances virtual
// time, presses and releases touches and keys, finds objects, reads the debug log.

#include "engine/engine.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace engine::testing {

struct HarnessOptions {
    float frameTime = 1.0f / 60.0f;
    std::filesystem::path contentFolder; // scenes/ and templates/ inside; empty for none
    bool networkOff = false;
    bool echoLog = false;
    bool keepDataFolder = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    Application& app() { return *app_; }
    World& world() { return app_->world(); }
    SceneManager& scenes() { return app_->scenes(); }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    void frame() { app_->frame(); }
    void frames(int count);
    // Runs frames until at least this much game time has passed.
    void advance(double seconds);
    // Runs frames until the condition holds; false if it did not within maxSeconds of game time.
    bool runUntil(const std::function<bool()>& condition, double maxSeconds);
    // Requests a scene and runs the frame in which it is switched.
    bool loadScene(const std::string& name);

    void touchDown(Vec2 position, int finger = 0) { Input::touchDown(finger, position); }
    void touchMove(Vec2 position, int finger = 0) { Input::touchMove(finger, position); }
    void touchUp(Vec2 position, int finger = 0) { Input::touchUp(finger, position); }
    // Down in one frame, up in the next.
    void tap(Vec2 position, int finger = 0);
    // Taps the centre of the named active object on screen, as a person would; false when there is
    // no such active object under a canvas.
    bool tap(std::string_view objectName);
    void pressKey(std::int32_t key);

    SceneObject* find(std::string_view name) const { return app_->world().findIncludingInactive(name); }
    bool logged(std::string_view text) const { return Log::contains(text); }
    bool loggedSubstring(std::string_view fragment) const { return Log::containsSubstring(fragment); }

private:
    std::filesystem::path dataFolder_;
    bool keep_;
    std::unique_ptr<Application> app_;
};

// A fresh empty folder under the system's temporary folder.
std::filesystem::path makeTempFolder(std::string_view prefix);

} // namespace engine::testing

#pragma once
// The application loop. One frame, in this order:
//   platform events (input, focus, quit, resize)      hooks: PlatformEvents
//   pending scene load completes
//   start of new components
//   updates
//   routines resume
//   tweens advance
//   audio callbacks                                     hooks: AfterUpdates
//   storage client dispatch                             hooks: Dispatch
//   render                                              hooks: Render
//   frame pacing (real clock only)
//   deferred destruction                                hooks: EndOfFrame (after it)
// Headless runs use a virtual clock: every frame lasts the configured frame time, and the real
// time since start-up is the sum of those frames, so hours of application time run in seconds.

#include "engine/callback_list.hpp"
#include "engine/reflection.hpp"
#include "engine/scene_manager.hpp"
#include "engine/world.hpp"

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ApplicationConfig {
    bool headless = true;
    float frameTime = 1.0f / 60.0f;      // seconds per frame on the virtual clock
    std::filesystem::path dataFolder;    // empty: the platform's preference folder
    std::filesystem::path contentFolder; // built-in scenes and templates
    bool networkOff = false;
    // Headless frames wait for work handed to other threads (a drawing being encoded, a transfer's
    // next step), so every run is the same; unset, that follows headless. A benchmark timing
    // frames as a window has them turns it off.
    std::optional<bool> framesWaitForWorkers;
    bool logToFile = true; // debug.log in the data folder
    bool echoLog = true;   // debug log lines also on standard error
    // Name and version ("Ulo 0.1.0"): the log's first line of the run, with the date and time.
    std::string runName;
};

enum class FrameStage { PlatformEvents, AfterUpdates, Dispatch, Render, EndOfFrame, Count };

class Application {
public:
    explicit Application(ApplicationConfig config);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* current();

    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }
    const ApplicationConfig& config() const { return config_; }
    bool headless() const { return config_.headless; }
    bool framesWaitForWorkers() const { return config_.framesWaitForWorkers.value_or(config_.headless); }
    // Why the data folder cannot be used (it cannot be made or written); empty when it can. Nothing
    // the run makes would be kept, so a launcher stops; the reason is in the log.
    const std::string& dataFolderProblem() const { return dataFolderProblem_; }

    using Hook = std::function<void(float deltaTime)>;
    // Runs every frame at that stage until the token is removed (hold a ScopedSubscription).
    Subscription addHook(FrameStage stage, Hook hook);

    // One frame with the configured clock; or with a chosen frame time on the virtual clock.
    void frame();
    void frame(float deltaTime);
    // Frames until quit is asked for or, when given, until that much application time has passed.
    void run(std::optional<double> seconds = std::nullopt);

    // Notifications from the platform layer, delivered to components in the next frame.
    void notifyFocus(bool hasFocus);
    void notifyPause(bool paused);

private:
    void runFrame(float deltaTime);
    float measureRealDelta();
    void pace(std::chrono::steady_clock::time_point frameStart);

    ApplicationConfig config_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::array<CallbackList<float>, static_cast<std::size_t>(FrameStage::Count)> hooks_;
    std::vector<std::pair<bool, bool>> notifications_; // (isFocus, value)
    std::chrono::steady_clock::time_point startedAt_;
    std::chrono::steady_clock::time_point lastFrame_;
    double virtualRealtime_ = 0;
    bool firstFrame_ = true;
    std::string dataFolderProblem_;
};

} // namespace engine

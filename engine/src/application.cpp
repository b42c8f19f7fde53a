/*
 * Owns the world and the scene manager and drives them one frame at a time. Construction resets
 * the global time, input and platform state first, then builds the world and the scenes on top of
 * it. Both frame() overloads end in runFrame, which advances the clocks, delivers queued focus and
 * pause changes, steps the world and runs the hooks at fixed points. A headless application steps
 * by a configured time and skips pacing; otherwise frame() without an argument measures real time.
 */
#include "engine/application.hpp"

#include "engine/files.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/time.hpp"

#include <ctime>
#include <thread>

namespace engine {
namespace {
Application* g_current = nullptr;
// A long stall (a debugger, a slow disk) must not fast-forward animations by seconds.
constexpr float kMaxRealDelta = 1.0f / 3.0f;
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}
} // namespace

Application::Application(ApplicationConfig config) : config_(std::move(config)) {
    Time::reset();
    Input::reset();
    Platform::reset();
    Platform::setDesktopAvailable(!config_.headless);
    if (!config_.dataFolder.empty()) {
        Platform::setPersistentDataPath(config_.dataFolder);
    }
    if (config_.networkOff) {
        Platform::setReachabilityOverride(NetworkReachability::NotReachable);
    }
    Log::setEchoToStderr(config_.echoLog);
    Log::setTime(0.0);
    const std::filesystem::path folder = Platform::persistentDataPath();
    std::string problem;
    if (!prepareWritableFolder(folder, &problem)) {
        dataFolderProblem_ = "Cannot use the data folder " + folder.string() + ": " + problem;
    } else if (config_.logToFile && !Log::setFile(folder / "debug.log")) {
        dataFolderProblem_ = "Cannot write the debug log in " + folder.string();
    }
    if (!config_.runName.empty()) {
        Log::info(config_.runName + " run started " + utcNow() + (config_.headless ? " (headless)" : ""));
    }
    if (!dataFolderProblem_.empty()) {
        Log::error(dataFolderProblem_);
    }
    world_ = std::make_unique<World>();
    scenes_ = std::make_unique<SceneManager>(*world_, TypeRegistry::global());
    if (!config_.contentFolder.empty()) {
        scenes_->addSource(std::make_shared<FolderSceneSource>(config_.contentFolder));
    }
    startedAt_ = lastFrame_ = std::chrono::steady_clock::now();
    g_current = this;
}

Application::~Application() {
    // The world is emptied while scenes_ and g_current still exist, so code run by the clearing
    // can reach them. scenes_ was built on *world_, so it goes before the world.
    world_->clearAll();
    scenes_.reset();
    world_.reset();
    if (config_.logToFile) {
        Log::setFile({});
    }
    Log::setTime(std::nullopt);
    if (g_current == this) {
        g_current = nullptr;
    }
}

Application* Application::current() {
    return g_current;
}

Subscription Application::addHook(FrameStage stage, Hook hook) {
    return hooks_[static_cast<std::size_t>(stage)].add(std::move(hook));
}

void Application::notifyFocus(bool hasFocus) {
    notifications_.emplace_back(true, hasFocus);
}
void Application::notifyPause(bool paused) {
    notifications_.emplace_back(false, paused);
}

float Application::measureRealDelta() {
    const auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    // Before the first frame lastFrame_ still holds the construction time, so the gap would
    // include loading. One nominal frame is used instead, 1/60 s at 60 fps; a rate of zero or less
    // counts as 1, which avoids dividing by zero.
    if (firstFrame_) {
        dt = 1.0f / static_cast<float>(std::max(1, Time::targetFrameRate()));
    }
    return std::min(dt, kMaxRealDelta);
}

void Application::frame() {
    runFrame(config_.headless ? config_.frameTime : measureRealDelta());
}

void Application::frame(float deltaTime) {
    runFrame(deltaTime);
}

void Application::runFrame(float dt) {
    const auto frameStart = std::chrono::steady_clock::now();
    firstFrame_ = false;
    double realtime;
    // Headless time is the sum of the steps, whatever the speed of the machine: three frames of
    // 0.5 s read 1.5 s.
    if (config_.headless) {
        virtualRealtime_ += dt;
        realtime = virtualRealtime_;
    } else {
        realtime = std::chrono::duration<double>(frameStart - startedAt_).count();
    }
    Time::beginFrame(dt, realtime);
    Log::setTime(realtime);
    Input::beginFrame();
    auto runHooks = [&](FrameStage stage) {
        hooks_[static_cast<std::size_t>(stage)].invoke(dt);
    };

    runHooks(FrameStage::PlatformEvents);
    // The queue is taken out first, so a notification added by a handler waits for the next frame
    // and does not disturb this loop.
    auto notifications = std::move(notifications_);
    notifications_.clear();
    for (auto [isFocus, value] : notifications) {
        if (isFocus) {
            world_->broadcastFocus(value);
        } else {
            world_->broadcastPause(value);
        }
    }
    scenes_->applyPending();
    world_->runStarts();
    world_->runUpdates();
    world_->runRoutines();
    world_->runTweens(dt);
    runHooks(FrameStage::AfterUpdates);
    runHooks(FrameStage::Dispatch);
    runHooks(FrameStage::Render);
    if (!config_.headless) {
        pace(frameStart);
    }
    // Comes after the update and render steps, so what they destroyed is flushed in the same
    // frame, before the EndOfFrame hooks.
    world_->flushDestroyed();
    runHooks(FrameStage::EndOfFrame);
}

void Application::pace(std::chrono::steady_clock::time_point frameStart) {
    const int fps = Time::targetFrameRate();
    if (fps <= 0) {
        return;
    }
    const auto budget = std::chrono::duration<double>(1.0 / fps);
    const auto spent = std::chrono::steady_clock::now() - frameStart;
    // At 50 fps the budget is 20 ms: a frame that spent 5 ms sleeps 15 ms, and one that overran
    // does not sleep.
    if (spent < budget) {
        std::this_thread::sleep_for(budget - spent);
    }
}

void Application::run(std::optional<double> seconds) {
    const double until = Time::time() + seconds.value_or(0);
    while (!Platform::quitRequested()) {
        // A sum of steps can land just under its target, as ten steps of 0.1 give
        // 0.9999999999999999; without the tolerance such a run would take an extra frame.
        if (seconds && Time::time() + 1e-9 >= until) {
            break;
        }
        frame();
    }
}

} // namespace engine

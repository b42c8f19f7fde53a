/*
 * Runs an Application headless for a test and steps it frame by frame. The constructor clears the
 * log and starts the application on a fresh data folder; the destructor takes both down in
 * reverse. Input is posted between frames, so presses and releases are kept a frame apart. The
 * waiting methods measure by Time::time() and so rely on frames to move it.
 */
#include "engine/testing/harness.hpp"

#include "engine/ui/rect_geometry.hpp"

#include <atomic>
#include <random>
#include <unistd.h>

namespace engine::testing {

std::filesystem::path makeTempFolder(std::string_view prefix) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto path = std::filesystem::temp_directory_path() /
                    (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        std::error_code ec;
        // Returns false for a folder that already exists, so a name in use is passed over and the
        // next one tried.
        if (std::filesystem::create_directories(path, ec)) {
            return path;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

Harness::Harness(HarnessOptions options)
    : dataFolder_(makeTempFolder("ulo-test")), keep_(options.keepDataFolder) {
    Log::clear();
    ApplicationConfig config;
    config.headless = true;
    config.frameTime = options.frameTime;
    config.dataFolder = dataFolder_;
    config.contentFolder = options.contentFolder;
    config.networkOff = options.networkOff;
    config.echoLog = options.echoLog;
    config.logToFile = true;
    app_ = std::make_unique<Application>(config);
}

Harness::~Harness() {
    // The application goes before the folder it works in.
    app_.reset();
    if (!keep_) {
        // With an error code a failed removal is ignored; an exception must not leave a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataFolder_, ec);
    }
}

void Harness::frames(int count) {
    for (int i = 0; i < count; ++i) {
        app_->frame();
    }
}

void Harness::advance(double seconds) {
    const double until = Time::time() + seconds;
    // The margin absorbs rounding: a sum of frame times ending a hair below the target would
    // otherwise cost one more frame.
    while (Time::time() + 1e-6 < until) {
        app_->frame();
    }
}

bool Harness::runUntil(const std::function<bool()>& condition, double maxSeconds) {
    const double until = Time::time() + maxSeconds;
    // Tested before the clock, so a condition that already holds runs no frame and one met by the
    // last frame still counts.
    while (!condition()) {
        if (Time::time() >= until) {
            return false;
        }
        app_->frame();
    }
    return true;
}

bool Harness::loadScene(const std::string& name) {
    auto load = scenes().loadScene(name);
    frame();
    // A load that is not finished after this one frame counts as false.
    return load->isDone && !load->failed;
}

void Harness::tap(Vec2 position, int finger) {
    touchDown(position, finger);
    frame();
    touchUp(position, finger);
    frame();
}

bool Harness::tap(std::string_view objectName) {
    // Uses the world's find, which skips inactive objects, unlike the harness's own.
    SceneObject* object = app_->world().find(objectName);
    Vec2 centre{};
    if (!object || !screenCentreOf(*object, centre)) {
        return false;
    }
    tap(centre);
    return true;
}

void Harness::pressKey(std::int32_t key) {
    Input::keyDown(key);
    frame();
    Input::keyUp(key);
    frame();
}

} // namespace engine::testing

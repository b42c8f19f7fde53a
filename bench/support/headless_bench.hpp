#pragma once
// One application for a frame benchmark: the launcher's types and built content, booted without a
// window, a fresh data folder (removed at the end), the record prepared before the first scene, and
// the frame loop timed from outside. One at a time in a process (the shared state is global).
//
//   bench::HeadlessBench run({.name = "map", .width = 1080, .height = 1920, .record = true});
//   run.selectTravel(0);
//   run.open("MapScene", 420);
//   const auto figures = bench::frameFigures(run.timeFrames(240));

#include "audio/engine.hpp"
#include "engine/engine.hpp"
#include "engine/render/display.hpp"
#include "engine/render/draw_list.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class GameManager;
}

namespace bench {

struct HeadlessBenchConfig {
    std::string name; // in the data folder's name
    int width = 540;  // pixels of the software renderer's surface
    int height = 960;
    bool realClock = false;       // the virtual clock unless set (then a hidden window's clock)
    bool renderEveryFrame = true; // false: headless frames draw nothing (the audio alone)
    enum class Audio { None, Headless, Device } audio = Audio::None;
    bool framesWaitForWorkers = true; // false: frames never wait for other threads, as in a window
    bool record = false;              // a recording renderer in front of the real one (recordFrame)
    // Run on the record after it is read and before the package manager starts; saved after.
    std::function<void(core::GameManager&)> progress;
    std::filesystem::path progressFile; // copied in as the record before it is read, when given
};

// Median, 99th percentile and longest of frame times (milliseconds); zeros for none.
struct FrameFigures {
    double median = 0, p99 = 0, longest = 0;
    std::size_t frames = 0;
};
FrameFigures frameFigures(std::vector<double> ms);

// Every type the launcher registers (once a process, through the launcher's own list).
void registerLauncherTypes();

// Halfway through every travel: steps 1 to 4 played, step 5 open, their soundscapes shown.
void halfwayProgress(core::GameManager& game);

class HeadlessBench {
public:
    explicit HeadlessBench(HeadlessBenchConfig config);
    ~HeadlessBench();
    HeadlessBench(const HeadlessBench&) = delete;
    HeadlessBench& operator=(const HeadlessBench&) = delete;

    // False when the data folder could not be made (said on standard error).
    bool ready() const { return ready_; }
    engine::Application& app() { return *app_; }
    engine::Display& display() { return *display_; }
    audio::Engine* sound() { return sound_.get(); } // null without audio
    const std::filesystem::path& dataFolder() const { return data_; }

    // Copies the travel's first (or full) half from the built bucket into the data folder, as a
    // finished download leaves it. False (said on standard error) when the content is not built.
    bool putFirstHalf(int travel);
    bool putFullHalf(int travel);
    // What choosing the travel on the home scene leaves: its first half on the device and checked
    // in, the selection, and with audio its sounds loaded; with the full half, what a travel past
    // its first step has on the device too.
    bool selectTravel(int travel, bool withFullHalf = false);
    // Loads the scene and runs frames until it settles; false (said) when it is not then active.
    bool open(const std::string& scene, int settleFrames, float frameTime = 0);
    // Runs frames, each timed whole (wall clock, milliseconds). Zero frame time: the clock's own.
    std::vector<double> timeFrames(int count, float frameTime = 0);
    // Timed frames while the scene stays active (at most count).
    std::vector<double> timeFramesWhileIn(const std::string& scene, int count, float frameTime = 0);
    // The drawing of one frame, as the engine handed it to its renderer (needs record).
    engine::DrawList recordFrame();

private:
    void frame(float frameTime);
    bool putHalf(int travel, const std::string& half);

    HeadlessBenchConfig config_;
    std::filesystem::path data_;
    bool ready_ = false;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<engine::Display> display_;
    engine::RecordingRenderer* recorder_ = nullptr;
    std::unique_ptr<audio::Engine> sound_;
    struct SoundInstalled;
    std::unique_ptr<SoundInstalled> installed_;
};

} // namespace bench

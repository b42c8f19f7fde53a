// Builds the demo package into a folder and plays it: on the sound card when there is one, else
// headless into a WAV file in that folder. With --write-only it just writes the package: the build
// lays it into the built content this way, for the launcher's --audio-demo.
#include "audio/engine.hpp"
#include "demo_content.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

void usage() {
    std::puts(
        "usage: ulo_audio_demo [--folder DIR] [--headless] [--long] [--volume V] [--write-only]\n"
        "  plays the demo meditation (8 s, or 12 s with --long); V is the 0..1 volume of all buses (0.75)\n"
        "  --write-only: write the demo package into DIR and stop");
}

// The application's volume curve: 0..1 to -96..+6 dB.
float volumeToParameter(double v) {
    // A parabola with its top at v = 1: 0 gives -96, 0.5 gives -19.5, the default 0.75 gives
    // -0.375 and 1 gives 6. Above 1 it falls again, back to -96 at 2.
    return static_cast<float>(-102.0 * v * (v - 2.0) - 96.0);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "ulo_audio_demo";
    bool headless = false;
    bool longPiece = false;
    bool writeOnly = false;
    double volume = 0.75; // the application's default volume
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value is matched only when another argument follows; a trailing
        // --folder therefore falls through to the usage text and exit code 2.
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--write-only") {
            writeOnly = true;
        } else if (arg == "--long") {
            longPiece = true;
        } else if (arg == "--volume" && i + 1 < argc) {
            volume = std::stod(argv[++i]);
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }
    std::string error;
    if (!audio_demo::writeDemoContent(folder, error)) {
        std::fprintf(stderr, "ulo_audio_demo: %s\n", error.c_str());
        return 1;
    }
    // The package is complete by now, so a build can stop here without any audio engine being
    // created.
    if (writeOnly) {
        return 0;
    }
    audio::EngineConfig config;
    config.mode = headless ? audio::EngineConfig::Mode::Headless : audio::EngineConfig::Mode::Device;
    std::unique_ptr<audio::Engine> engine = std::make_unique<audio::Engine>(config);
    // When no device comes up, a second engine is built in headless mode with a capture file. The
    // configuration is passed at construction, which is why the engine is replaced and not
    // adjusted.
    if (!engine->waitForDevice()) {
        config.mode = audio::EngineConfig::Mode::Headless;
        config.capturePath = folder / "demo.wav";
        engine = std::make_unique<audio::Engine>(config);
    }
    // Taken only after the possible replacement above; a reference to the first engine would
    // dangle once that one is destroyed.
    audio::Engine& e = *engine;
    e.addBasePath(folder);
    // The package is given by bare file name, so its folder is added first. The bank lies inside
    // the package, and the || skips loading it when the package has failed.
    if (!e.loadFilePackage(audio_demo::kDemoPackage) || !e.loadBank(audio_demo::kDemoBank)) {
        return 1;
    }
    for (const char* bus : {"Game_Parameter_Volume_Bus_Music", "Game_Parameter_Volume_Bus_Ambiance",
                            "Game_Parameter_Volume_Bus_Voice"}) {
        e.setParameter(bus, volumeToParameter(volume));
    }
    constexpr audio::ObjectId kScene = 1;
    // Set before the play event and on the same object, so the choice between the 8 s and 12 s
    // timelines is in place when the piece starts.
    e.setSwitch("Switch_Temps_Meditation", longPiece ? "duree_10min" : "duree_06min", kScene);
    bool ended = false;
    // The end comes in two steps: the Meditation_End marker (at 7.5 s in the short piece) posts
    // the stop event, and the end-of-event callback then sets ended, which lets the loop below
    // finish. The lambda holds e and ended by reference, so both must live as long as callbacks
    // are delivered.
    e.postEvent("Play_Demo_Meditation", kScene, "DemoScene",
                audio::kCallbackEndOfEvent | audio::kCallbackMarker, [&](const audio::CallbackInfo& info) {
                    if (info.kind == audio::CallbackKind::Marker) {
                        std::printf("%7.3f s  marker %s\n", e.time(), info.label.c_str());
                        if (info.label == "Meditation_End") {
                            e.postEvent("Stop_Demo_Meditation", kScene);
                        }
                    } else {
                        std::printf("%7.3f s  end of event\n", e.time());
                        ended = true;
                    }
                });
    // Posted by number, with no callback, so the end of this bell does not set ended.
    e.postEvent(4012024604u, kScene);
    const double frame = 1.0 / 60.0;
    // The pieces last 8 or 12 s, so 60 s of engine time is only a limit for a piece whose end is
    // never reported; main then returns 1.
    while (!ended && e.time() < 60.0) {
        e.setParameter("Game_Parameter_Meditation_Current_Time", static_cast<float>(e.time()));
        e.advance(frame);
        e.deliverCallbacks();
        // Only a real device needs the loop held to about one frame per 1/60 s; headless, engine
        // time moves as fast as the loop can run.
        if (e.deviceActive()) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }
    if (e.deviceActive()) {
        std::printf("device: %llu underruns\n", static_cast<unsigned long long>(e.deviceUnderruns()));
    } else {
        std::printf("headless: wrote %s\n", (folder / "demo.wav").c_str());
    }
    return ended ? 0 : 1;
}

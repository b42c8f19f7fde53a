// The desktop launcher: reads the command line, boots the engine and opens the first scene.

#include "audio/engine.hpp"
#include "audio_demo.hpp"
#include "content/dlc_manager.hpp"
#include "content/panels/panels_types.hpp"
#include "content/ulo_package_loaders.hpp"
#include "debug/debug_options.hpp"
#include "debug/debug_types.hpp"
#include "engine/engine.hpp"
#include "engine/render/display.hpp"
#include "engine/scene_read_ahead.hpp"
#include "engine/ui/presentation_types.hpp"
#include "gallery/gallery.hpp"
#include "journal/journal_types.hpp"
#include "launcher_types.hpp"
#include "map/map_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "package_fetch.hpp"
#include "scenario/scenario_runner.hpp"
#include "scenario/scenario_script.hpp"
#include "services/debug_panel/debug_panel.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/remote/remote_database.hpp"
#include "services/remote/remote_services.hpp"
#include "services/reporting/reporting_installation.hpp"
#include "services/share/share_sheet.hpp"
#include "services/sound.hpp"
#include "services/storage/settings.hpp"
#include "settings/information_scene.hpp"
#include "shell/home_types.hpp"
#include "timer/timer_types.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sstream>
#include <unistd.h>

using namespace content;

#ifndef ULO_DEFAULT_CONTENT
// These are fallbacks for a build that defines nothing. Being relative, the content and settings
// paths are then looked up from the working directory.
#define ULO_DEFAULT_CONTENT "content"
#endif
#ifndef ULO_DEFAULT_SETTINGS
#define ULO_DEFAULT_SETTINGS "ulo.settings.json"
#endif
#ifndef ULO_VERSION
// Has to be a string literal, because it is joined to "Ulo " at compile time for the run's name.
#define ULO_VERSION "0.1.0"
#endif
// The build's first scene (the CMake option ULO_START_WITH_HEADPHONE_SCENE picks the headphone advice).
#ifndef ULO_FIRST_SCENE
#define ULO_FIRST_SCENE "MainScene"
#endif

namespace {

// A variable that is set but empty counts as no display, the same as one that is not set.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A number option that says what is wrong with its text ("'abc' is not a number").
CLI::Validator numberFrom(double low, double high = HUGE_VAL) {
    // The validator answers with an empty string for a good value and with the message to show
    // otherwise. HUGE_VAL as the upper limit means there is none, and the range is then worded "or
    // more".
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            char* end = nullptr;
            // strtod sets errno on overflow but never clears it, so an older error would be
            // mistaken for one of this number.
            errno = 0;
            const double v = std::strtod(text.c_str(), &end);
            // The end pointer must reach the end of the text, which refuses "5s"; the range error
            // refuses "1e999"; the last test refuses "inf" and "nan", which strtod itself accepts.
            if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) {
                return "'" + text + "' is not a number";
            }
            if (v < low || v > high) {
                std::ostringstream range;
                range << "'" << text << "' is out of range (";
                if (high == HUGE_VAL) {
                    range << low << " or more)";
                } else {
                    range << low << " to " << high << ")";
                }
                return range.str();
            }
            return {};
        },
        "");
}

// The scenes of the built-in content, for --help.
std::string sceneNames(const std::filesystem::path& content) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the help then says that none were found.
    for (const auto& entry : std::filesystem::directory_iterator(content / "scenes", ec)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = ".scene.json";
        // Strictly longer than the suffix, so a file called just ".scene.json" does not yield an
        // empty name. "MainScene.scene.json" has 20 characters, loses 11 and leaves "MainScene".
        if (file.size() > suffix.size() && file.ends_with(suffix)) {
            names.push_back(file.substr(0, file.size() - suffix.size()));
        }
    }
    // Directory entries come in no particular order.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) {
        out += (out.empty() ? "" : ", ") + n;
    }
    return out.empty() ? "(none found in " + content.string() + ")" : out;
}

// Headless, the engine writes the WAV; a path it cannot write is a mistake in the command.
bool captureWritable(const std::string& path) {
    // Opened for appending, so the test leaves the content of an existing file alone; a file that
    // did not exist is created empty.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) {
        engine::Log::error("--audio-capture: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// A scenario is read whole, and refused with its line, before the application starts.
std::optional<app::scenario::Script> readScenario(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read: " << std::strerror(errno) << std::endl;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = app::scenario::parseScript(text.str(), error);
    if (!script) {
        std::cerr << path << ": " << error << std::endl;
    } else {
        // Relative names count from the scenario's own folder, not from the working directory:
        // "runs/a.txt" naming "p.json" means "runs/p.json". An empty name means none was given and
        // stays empty.
        for (std::string* file : {&script->progressFile, &script->settingsFile}) {
            if (!file->empty() && std::filesystem::path(*file).is_relative()) {
                *file = (std::filesystem::path(path).parent_path() / *file).string();
            }
        }
    }
    return script;
}

// A fresh data folder for a scenario run that was not given one, removed when the run is over
// (declared before the application, so it goes after it).
struct ScratchFolder {
    std::filesystem::path path;
    bool make() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // same string then holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "ulo-play-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return false;
        }
        // Set only once the folder exists, so the destructor removes nothing that was not made
        // here.
        path = pattern;
        return true;
    }
    ~ScratchFolder() {
        if (!path.empty()) {
            // An exception leaving a destructor would end the program, so a failed removal is
            // passed over.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

void registerTypes() {
    app::registerLauncherTypes();
}

} // namespace

// Settles the options first, then builds the application, the display and the sound, hands out the
// deployment settings, and finally runs either the scenario or the ordinary loop. Locals are
// destroyed in reverse order, so where each is declared decides what it may still use on its way
// out. The result is 2 when the scenario, the data folder or the capture path stops the run early,
// and 1 when the first scene, a screenshot, a fetch or a scenario fails.
int main(int argc, char** argv) {
    // Pictures and audio packages are large blocks: each gets pages of its own and gives them back
    // when freed (glibc's moving threshold would otherwise keep a scene's pictures on the heap
    // after the scene has gone).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // The remote services' check ends before main returns, never inside the exit handlers.
    struct RemoteCheckJoin {
        // Declared ahead of the other locals, so it runs after they are gone, and on every return
        // from main, early ones included.
        ~RemoteCheckJoin() { services::remote::RemoteServices::Instance().endCheck(); }
    } remoteCheckJoin;
    CLI::App cli{"Ulo, a guided-meditation application"};
    std::string dataDir;
    std::string contentDir = ULO_DEFAULT_CONTENT;
    std::string settingsFile = ULO_DEFAULT_SETTINGS;
    std::string fetchPackage;
    std::string firstScene = ULO_FIRST_SCENE;
    bool headless = false;
    float frameTime = 1.0f / 60.0f;
    // 0 stands for no time limit; whether the option was given at all is asked separately with
    // count.
    double runFor = 0;
    bool networkOff = false;
    bool audioDemo = false;
    std::string audioCapture;
    std::string screenshot;
    double screenshotAt = 1.0;
    std::string windowSize;
    std::string playFile;
    bool window = false;
    bool debugPanel = false;
    cli.add_option("--data-dir", dataDir, "Folder for progress, drawings and the debug log");
    cli.add_option("--content", contentDir, "Folder of the built-in content")->capture_default_str();
    // The scene list is read only when the help is printed, not at every start.
    cli.footer([&] { return "Scenes of the built-in content (for --scene): " + sceneNames(contentDir); });
    cli.add_option("--scene", firstScene, "Scene to open first (listed below)")->capture_default_str();
    cli.add_option("--settings", settingsFile, "Deployment settings (storage endpoint and the rest)")
        ->capture_default_str();
    cli.add_option("--fetch-package", fetchPackage,
                   "Download both halves of this package id, report in the log, then quit (runs up to "
                   "an hour of application time, or --run-for); exits 1 if either half fails");
    cli.add_flag("--headless", headless, "No window and no sound card; a virtual clock");
    cli.add_option("--frame-time", frameTime, "Seconds per frame on the virtual clock (headless)")
        ->check(numberFrom(0.0001, 10.0))
        ->capture_default_str();
    cli.add_option("--run-for", runFor,
                   "Seconds of application time to run, then quit; 0: until the window is closed or the "
                   "run quits by itself. Not given: until closed, headless 60 s")
        ->check(numberFrom(0));
    cli.add_flag("--network-off", networkOff, "Behave as if the device had no network");
    cli.add_flag("--audio-demo", audioDemo, "Play the audio engine's demo piece");
    cli.add_option("--audio-capture", audioCapture,
                   "Headless: write everything the audio engine plays to this WAV");
    cli.add_option("--screenshot", screenshot, "Write a PNG of one frame here (then quit, unless --run-for)");
    cli.add_option("--screenshot-at", screenshotAt, "Seconds of application time before the screenshot")
        ->check(numberFrom(0))
        ->capture_default_str();
    cli.add_option("--window-size", windowSize,
                   "Window size in points, WIDTHxHEIGHT (the portrait picture is fitted into it)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                char rest = 0;
                // The extra %c catches trailing text: "540x960" converts two items and passes,
                // "540x960px" converts three and is refused.
                if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 100 || h < 100 ||
                    w > 16384 || h > 16384) {
                    return "'" + text + "' is not a size like 540x960";
                }
                return {};
            },
            "WxH"));
    cli.add_option("--play", playFile,
                   "Play a scenario file (docs/scenarios.md), headless unless --window, in a fresh data "
                   "folder unless --data-dir; exits 1 at the first expectation that fails. Commands:\n" +
                       app::scenario::commandSummary());
    cli.add_flag("--window", window, "With --play: show the run in a window");
    cli.add_flag("--debug", debugPanel,
                 "The debug panel of developer shortcuts, opened and closed with F12 or `");
    // The macro returns from main itself, both for a mistake in the options and after printing the
    // help.
    CLI11_PARSE(cli, argc, argv);

    std::optional<app::scenario::Script> scenario;
    ScratchFolder scratchDataFolder;
    if (!playFile.empty()) {
        scenario = readScenario(playFile);
        if (!scenario) {
            return 2;
        }
        // With --play only --window decides this, so --headless makes no difference there.
        headless = !window;
        // What the scenario names wins over the command line for the scene, the settings file and
        // the captured sound. The debug panel opens if either asks for it, and a data folder given
        // on the command line is kept.
        if (!scenario->startScene.empty()) {
            firstScene = scenario->startScene;
        }
        debugPanel = debugPanel || scenario->debugPanel;
        if (!scenario->settingsFile.empty()) {
            settingsFile = scenario->settingsFile;
        }
        if (!scenario->captureAudio.empty()) {
            audioCapture = scenario->captureAudio;
        }
        if (dataDir.empty()) {
            if (!scratchDataFolder.make()) {
                std::cerr << "Cannot make a data folder for the scenario: " << std::strerror(errno)
                          << std::endl;
                return 2;
            }
            dataDir = scratchDataFolder.path.string();
        }
    }
    // Tests whether --run-for was given, not its value, so an explicit 0 also keeps the run going
    // after the picture.
    const bool quitAfterScreenshot = !screenshot.empty() && cli.count("--run-for") == 0;

    // Has to be settled before the run length and the sound mode are chosen, since both depend on
    // headless.
    if (!headless && !hasDisplay()) {
        std::cout << "No display found: running headless." << std::endl;
        headless = true;
    }
    if (cli.count("--run-for") == 0) {
        // The fetch is tested first, so a headless download gets its hour and not the 60 seconds.
        // A screenshot or a scenario keeps 0, because each ends the run by itself.
        if (!fetchPackage.empty()) {
            runFor = 3600; // ends with the fetch
        } else if (headless && !quitAfterScreenshot && !scenario) {
            runFor = 60;
            std::cout << "Headless: running 60 s of application time (choose with --run-for)." << std::endl;
        }
    }

    if (firstScene == "MainScene") { // its first frame loads this package: read and checked meanwhile
        audio::Engine::readPackageAhead(std::filesystem::path(contentDir) / "audio" /
                                        content::MainSceneCorePackage);
    }
    // The first scene and its templates are parsed while the types, the window and the sound start.
    engine::readSceneAhead(contentDir, firstScene);

    engine::ApplicationConfig config;
    config.headless = headless;
    config.frameTime = frameTime;
    config.dataFolder = dataDir;
    config.contentFolder = contentDir;
    config.networkOff = networkOff;
    config.runName = "Ulo " ULO_VERSION;
    // Comes before loadScene, which needs the component types in the registry to build the scene's
    // objects.
    registerTypes();

    engine::Application application(config);
    if (!application.dataFolderProblem().empty()) {
        return 2; // nothing of the run could be kept; the log line says why
    }
    engine::Log::info("Data folder: " + engine::Platform::persistentDataPath().string());
    // Tested only for a headless run, the one in which the option applies, and early, so that a
    // mistyped path ends the run before a scene is loaded.
    if (headless && !audioCapture.empty() && !captureWritable(audioCapture)) {
        return 2;
    }
    // Asked for before the window opens, so that its pictures decode while the window is made.
    auto load = application.scenes().loadScene(firstScene);
    // A scene that cannot be opened is already marked as failed when loadScene returns, so no
    // frame has to run to find out.
    if (load->failed) {
        std::cerr << "The first scene could not be opened; see the debug log." << std::endl;
        return 1;
    }
    engine::DisplayConfig displayConfig;
    if (!windowSize.empty()) {
        // The option's check has already accepted this text, so both numbers convert. Without the
        // option the display keeps its default size.
        std::sscanf(windowSize.c_str(), "%dx%d", &displayConfig.width, &displayConfig.height);
    }
    engine::Display display(application, displayConfig);
    int exitCode = 0;
    if (!screenshot.empty()) {
        // The hook runs every frame, and asked, kept inside the lambda, limits it to one request.
        // The other names are captured by reference and are locals of main, which outlive the run.
        application.addHook(engine::FrameStage::AfterUpdates, [&, asked = false](float) mutable {
            // The small allowance accepts a time that rounding has left a hair below the wanted
            // second; without it the picture could come one frame late.
            if (!asked && engine::Time::time() + 1e-9 >= screenshotAt) {
                asked = true;
                display.requestScreenshot(screenshot, [&](bool ok) {
                    // The result arrives after the request, so the exit code is set here, and
                    // quitting waits until the picture has been dealt with.
                    exitCode = ok ? 0 : 1;
                    if (quitAfterScreenshot) {
                        engine::Platform::quit();
                    }
                });
            }
        });
    }

    audio::EngineConfig audioConfig;
    // Uses the settled value of headless, so a run that found no display does not ask for a sound
    // card either.
    audioConfig.mode = headless ? audio::EngineConfig::Mode::Headless : audio::EngineConfig::Mode::Device;
    audioConfig.capturePath = audioCapture;
    audioConfig.logSink = services::Sound::logSink();
    audio::Engine sound(audioConfig);
    // Declared after the application and the engine, so it is undone before either goes.
    const services::SoundInstallation soundInstalled(application, sound);
    // The core audio packages ship in the built-in content.
    services::Sound::addBasePath(std::filesystem::path(contentDir) / "audio");
    // The demo object is made only when its package and bank have loaded. If they have not, the
    // launcher carries on without the demo.
    if (audioDemo && app::prepareAudioDemo(std::filesystem::path(contentDir) / "demo")) {
        auto& demo = application.world().createObject("AudioDemo");
        application.world().markPersistent(demo);
        demo.addComponent<app::AudioDemo>();
    }
    // Read once; each section below is parsed from the same text.
    const services::storage::SettingsFile settings(settingsFile);
    const std::filesystem::path settingsFolder = std::filesystem::path(settingsFile).parent_path();
    // Shared by all the sections below: each parser writes its reason here and the warning after
    // it reads it straight away, before the next section can replace it.
    std::string settingsError;
    // The pattern for every section: a result is handed to the part that needs it, a missing one
    // is logged, and the run continues either way. Only this parser is also given the settings
    // file's folder.
    if (auto storage =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseStorageSettings(document, settingsFolder, &settingsError);
            })) {
        DLCManager::Instance().setStorageSettings(*storage);
        engine::Log::info("Package storage: " + storage->endpoint);
    } else {
        engine::Log::warning("Deployment settings not read (" + settingsError +
                             "); packages cannot be downloaded");
    }
    // Called after the storage settings have been handed over, and also when there were none.
    DLCManager::Instance().connectCloud();
    // The newsletter's database (its token is never logged); the embedded default is a folder of
    // the data folder.
    if (auto database =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseRemoteDatabaseSettings(document, &settingsError);
            })) {
        services::remote::RemoteDatabase::setDeploymentSettings(*database);
    } else {
        engine::Log::warning("Remote database settings not read (" + settingsError + ")");
    }
    if (auto information =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseInformationSettings(document, &settingsError);
            })) {
        settings::InformationScene::setDeploymentSettings(std::move(*information));
    } else {
        engine::Log::warning("Credits not read (" + settingsError + ")");
    }
    // The remote services' project, with the database address above; the store page the rating
    // prompt opens; the web page shares carry. The home scene starts the remote services.
    services::remote::RemoteServicesConfig remoteServices;
    if (auto project =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseRemoteServicesSettings(document, &settingsError);
            })) {
        // Without this section the project id keeps its default, and the services are still
        // configured below.
        remoteServices.projectId = project->projectId;
    } else {
        engine::Log::warning("Remote services settings not read (" + settingsError + ")");
    }
    // Read back from RemoteDatabase, so the database section must be handled before this point.
    remoteServices.databaseUrl = services::remote::RemoteDatabase::deploymentSettings().databaseUrl;
    services::remote::RemoteServices::Instance().configure(remoteServices);
    if (auto product =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseProductSettings(document, &settingsError);
            })) {
        // One section feeds three places: the store page goes to the rating prompt, and the web
        // address to both the debug options and the share sheet.
        services::rating::RatingPrompt::Instance().setStorePage(product->storePageUrl);
        debug::DebugOptions::setShareAddress(product->webAddress);
        services::share::ShareSheet::Instance().setProductAddress(product->webAddress);
    } else {
        engine::Log::warning("Product settings not read (" + settingsError +
                             "); the rating prompt stays away");
    }
    // Usage reports go to the data folder's report file, and to the collector the settings name.
    services::storage::ReportingSettings reportingSettings;
    if (auto found =
            settings.section(&settingsError, [&](const services::storage::SettingsDocument& document) {
                return services::storage::parseReportingSettings(document, &settingsError);
            })) {
        // If the section is not read, the default settings above are what the installation gets.
        reportingSettings = *found;
    } else {
        engine::Log::warning("Reporting settings not read (" + settingsError +
                             "); reports stay in the data folder");
    }
    // Declared after the application, so it is taken down first. It must stay a named local: a
    // temporary would be gone at the end of this statement.
    const services::reporting::ReportingInstallation reporting(application, reportingSettings);
    // A handle and not a reference, so that the check after the run can tell whether the component
    // still exists.
    engine::Handle<app::PackageFetch> fetch;
    const std::string scenarioFetch = scenario ? scenario->fetchPackage : std::string();
    if (!fetchPackage.empty() || !scenarioFetch.empty()) {
        DLCManager::Instance().init();
        auto& fetcher = application.world().createObject("PackageFetch");
        application.world().markPersistent(fetcher);
        fetch = engine::Handle<app::PackageFetch>(fetcher.addComponent<app::PackageFetch>());
        // A package named by the scenario goes before the one on the command line, and then the
        // fetch does not end the run.
        fetch->m_dlcId = scenarioFetch.empty() ? fetchPackage : scenarioFetch;
        fetch->m_quitWhenDone = scenarioFetch.empty(); // a scenario goes on after it
    }

    // Comes after the product settings, so the share address is already in place when the debug
    // options start up.
    if (debugPanel) {
        services::debug_panel::DebugPanel::Instance().enable();
        debug::DebugOptions::OnStartup();
    }
    if (scenario) {
        // Takes the place of application.run below and returns from main afterwards, so neither
        // --run-for nor the check of the fetch applies to a scenario.
        const auto outcome = app::scenario::Runner(application, display).run(*scenario);
        if (outcome.passed) {
            engine::Log::info("Scenario passed: " + playFile);
        } else {
            // Written as file and line, such as "a.txt:12", and sent to the standard error stream
            // as well as the log.
            const std::string where = playFile + ":" + std::to_string(outcome.line);
            engine::Log::error("Scenario failed at " + where + ": " + outcome.command + ": " +
                               outcome.message);
            std::cerr << where << ": " << outcome.command << "\n  " << outcome.message << std::endl;
            exitCode = 1;
        }
        engine::Log::info("Goodbye");
        // A passed scenario leaves the code as it was, so a failed screenshot still gives 1.
        return exitCode;
    }
    // A run time of 0 becomes an empty optional, which means no limit.
    application.run(runFor > 0 ? std::optional<double>(runFor) : std::nullopt);
    // Anything short of success gives 1: a component that is gone, a download cut off by the end
    // of the run, or one that finished and failed. Only the cut-off one is logged here.
    if (!fetchPackage.empty() && !(fetch && fetch->succeeded())) {
        if (fetch && !fetch->finished()) {
            engine::Log::error("Package " + fetchPackage + ": the run ended before the download did");
        }
        exitCode = 1;
    }
    engine::Log::info("Goodbye");
    return exitCode;
}

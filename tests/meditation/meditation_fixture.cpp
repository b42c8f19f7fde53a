/*
 * Runs meditation scenes in a headless application, from scene files generated for each test.
 * SetUp writes two scenes that differ in their controller, registers the component types and
 * starts the application. A test first writes its selection into the shared GameManager with
 * selectStep or selectSoundscape, and only then opens a scene, because the controller picks its
 * events and switches from that state as it starts. It then drives the scene by taps, by time or
 * through marker, and reads the outcome from the audio capture log, the reporting, the engine log
 * and the screen manager. Those records build up across scenes within a test, so a loop over cases
 * has to clear what it counts.
 */
#include "meditation_fixture.hpp"

#include "content/dlc_manager.hpp"
#include "core/travels.hpp"
#include "engine/platform.hpp"
#include "engine/ui/presentation_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"

#include <algorithm>
#include <fstream>

namespace meditation_test {

namespace fs = std::filesystem;

namespace {

// Pads 0 to 9 with one zero, so 3 gives "03" and 12 stays "12". A negative number would come out
// as "0-1", so callers pass zero or more.
std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The test scene: the controller's kind is the only difference between the two.
std::string sceneText(const std::string& name, const std::string& controller) {
    // The controller's type name picks the variant; a name other than this one gives the
    // soundscape wiring.
    const bool guided = controller == "MyTravelMeditationScene";
    // The guided scene leaves through one handler on the quit panel. The soundscape scene calls
    // two controller operations in list order: the stop first, then the way back to the map.
    const std::string confirm =
        guided ? R"([{"target": "quit", "operation": "OnStopMeditationOngoingBtn"}])"
               : R"([{"target": "controller", "operation": "StopMeditationBeforeNormalEnding"},
                     {"target": "controller", "operation": "OnMapBtn"}])";
    // The leading comma belongs to the text, because it is spliced into the panel's component list
    // after QuitMeditationPanel. The soundscape variant adds nothing there.
    const std::string stopper =
        guided
            ? R"(, {"type": "StopMeditationOngoing", "fields": {"m_myTravelMeditationScene": {"ref": "controller"}}})"
            : "";
    // Anchors from 0 to 1 with a zero size stretch the rect over its whole parent. The text is a
    // bare member without outer braces, so that it can be placed inside an object.
    const std::string full =
        R"("rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "size": [0, 0]})";
    // Builds a 150 x 150 button, x units from the centre and 700 below it. The onClick text goes
    // in as raw JSON and must be a complete list. The image is a raycast target so that a tap can
    // hit the button.
    auto button = [](const std::string& id, const std::string& objectName, int x, const std::string& onClick,
                     bool isActive) {
        return R"({"id": ")" + id + R"(", "name": ")" + objectName + R"(", "active": )" +
               (isActive ? "true" : "false") +
               R"(, "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "anchoredPosition": [)" +
               std::to_string(x) + R"(, -700], "size": [150, 150]},
                "components": [{"type": "Image", "fields": {"sprite": "builtin/white", "raycastTarget": true}},
                               {"type": "Button", "fields": {"onClick": )" +
               onClick + "}}]}";
    };
    // Ids serve the references between objects, while names serve the lookups in the tests. Pause
    // and resume share one position, so just one of them starts active. The controller object also
    // carries the AnalyticsReporter, which is why googleAnalytics refers to that same object.
    return R"({"name": ")" + name + R"(", "objects": [
      {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
      {"id": "sand", "name": "Sand", "components": [{"type": "SandEffect", "fields": {
          "m_firstEmitter": {"ref": "emitter1"}, "m_secondEmitter": {"ref": "emitter2"}}}],
       "children": [
          {"id": "emitter1", "name": "Emitter1", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]},
          {"id": "emitter2", "name": "Emitter2", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]},
      {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        )" +
           button("pause", "PauseButton", 0, R"([{"target": "controller", "operation": "PauseMeditation"}])",
                  true) +
           "," +
           button("resume", "ResumeButton", 0,
                  R"([{"target": "controller", "operation": "ResumeMeditation"}])", false) +
           "," +
           button("stop", "StopButton", 300,
                  R"([{"target": "quit", "operation": "ShowQuitMeditationPanel"}])", true) +
           R"(,
        {"id": "quit", "name": "QuitPanel", "active": false, )" +
           full + R"(,
         "components": [{"type": "QuitMeditationPanel"})" +
           stopper + R"(],
         "children": [)" +
           button("stay", "StayButton", -200,
                  R"([{"target": "quit", "operation": "HideQuitMeditationPanel"}])", true) +
           "," + button("leave", "LeaveButton", 200, confirm, true) + R"(]},
        {"id": "fade", "name": "Fade", )" +
           full + R"(, "components": [{"type": "Image", "fields": {"sprite": "builtin/white"}}]}]},
      {"id": "controller", "name": "Controller", "components": [
        {"type": "AnalyticsReporter"},
        {"type": ")" +
           controller +
           R"(", "fields": {"m_canvas": {"ref": "canvas"}, "googleAnalytics": {"ref": "controller"},
          "m_resumeMeditationBtn": {"ref": "resume"}, "m_pauseMeditationBtn": {"ref": "pause"},
          "m_stopMeditationBtn": {"ref": "stop"}, "m_quitMeditationPanel": {"ref": "quit"},
          "m_sandEffect": {"ref": "sand"}, "m_fadeoutscreen": {"ref": "fade"}}}]}]})";
}

} // namespace

// The order matters: the scene files exist before the application receives the folder, and the
// component types are registered before a scene that names them is loaded. The progress record and
// the managers are reset once the application runs.
void MeditationTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-meditation-content");
    test_support::copyTemplate(content_, "DarkScreen");
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(content_ / "scenes" / "TestMeditation.scene.json")
        << sceneText("TestMeditation", "MyTravelMeditationScene");
    std::ofstream(content_ / "scenes" / "TestSoundscape.scene.json")
        << sceneText("TestSoundscape", "MyMeditationScene");
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    settings::registerSettingsTypes();
    mechanisms::registerMechanismsTypes();
    meditation::registerMeditationTypes();

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    app_ = std::make_unique<test_support::HeadlessApp>(options);
    // A fixed network state keeps the results independent of the machine that runs the tests.
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    freshRecord();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    // Cleared last, so that logCount sees only what the test itself logs and not the start-up
    // messages.
    engine::Log::clear();
}

// Undoes SetUp while the application still exists: the scene closes first, then the managers are
// reset, then the application goes. The managers and the network override outlive the fixture, so
// state left in them would reach the next test.
void MeditationTest::TearDown() {
    closeScene();
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    app_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    // With an error code, remove_all reports a failure instead of throwing, so a file that cannot
    // be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void MeditationTest::freshRecord() {
    // The namespace is required here: an unqualified call would find this member and recurse
    // without end.
    test_support::freshRecord();
}

// Travel and step count from 0, but the event names count from 1: travel 0 with step 1 gives
// "Play_Meditation_Voyage_01_Etape_02". Call it before opening the scene.
void MeditationTest::selectStep(int travel, int step, core::MediatationLength length) {
    auto& g = game();
    g.m_currentSelectedTravel = travel;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
    g.m_currentSelectedStep = step;
    const std::string base = "Meditation_Voyage_" + twoDigits(travel + 1) + "_Etape_" + twoDigits(step + 1);
    g.m_currentSoundPlayEventName = "Play_" + base;
    g.m_currentSoundStopEventName = "Stop_" + base;
    g.m_currentSoundPauseEventName = "Pause_" + base;
    g.m_currentSoundResumeEventName = "Resume_" + base;
    g.m_currentSoundSwitchGroupName = "Switch_Etape";
    g.m_currentSoundSwitchStateName = "Etape_" + twoDigits(step + 1);
    // Fills in the minutes for each length, not just the selected one, so the table is complete
    // whichever length a test asks for.
    for (int l = 0; l < core::MediatationLengthCount; ++l) {
        const auto len = static_cast<core::MediatationLength>(l);
        g.SetMeditationLength(len, static_cast<float>(core::MediatationLengthMinutes(len)));
    }
    g.m_mediationLength = length;
}

// Builds on selectStep and then replaces the four event names, so it must run in this order.
// Travel 2 with linked step 3 gives "Play_Soundscape_Voyage_03_04". The selected step also becomes
// linkedStep; a test that needs another one changes it afterwards.
void MeditationTest::selectSoundscape(int travel, int linkedStep, core::MediatationLength length) {
    selectStep(travel, linkedStep, length);
    auto& g = game();
    g.m_currentSelectedLinkedStepButtonIndex = linkedStep;
    const std::string base = "Soundscape_Voyage_" + twoDigits(travel + 1) + "_" + twoDigits(linkedStep + 1);
    g.m_currentSoundPlayEventName = "Play_" + base;
    g.m_currentSoundStopEventName = "Stop_" + base;
    g.m_currentSoundPauseEventName = "Pause_" + base;
    g.m_currentSoundResumeEventName = "Resume_" + base;
}

// With a count of 3, steps 0 to 2 gain one play and steps 1 to 3 become available. Plays are added
// to what the record holds, so a second call counts the steps twice unless freshRecord comes
// between.
void MeditationTest::playSteps(int travel, int count, float seconds) {
    for (int s = 0; s < count; ++s) {
        game().IncrementTravelStepPlayCount(travel, s);
        game().SetTravelStepLastPlayDuration(travel, s, seconds);
        game().SetTravelStepState(travel, s + 1, core::TravelStepState::E_AVAILABLE);
    }
}

// The frame lets the controller start before the test looks at it. A failed load is recorded
// without stopping the test, and the result is null when the controller is absent or of the other
// kind.
meditation::MyTravelMeditationScene* MeditationTest::openGuided() {
    EXPECT_TRUE(app_->harness().loadScene("TestMeditation"));
    app_->harness().frame();
    auto* o = object("Controller");
    return o ? o->getComponent<meditation::MyTravelMeditationScene>() : nullptr;
}

meditation::MyMeditationScene* MeditationTest::openSoundscape() {
    EXPECT_TRUE(app_->harness().loadScene("TestSoundscape"));
    app_->harness().frame();
    auto* o = object("Controller");
    return o ? o->getComponent<meditation::MyMeditationScene>() : nullptr;
}

void MeditationTest::closeScene() {
    // TearDown also runs when SetUp fails early, and then there may be no application yet.
    if (app_) {
        app_->harness().loadScene("Empty");
        app_->harness().frame();
    }
}

// Calls the controller's audio callback directly, with 0 as the playing id, so a test can end a
// session at a chosen moment without any real sound.
void MeditationTest::marker(meditation::MeditationScene& scene, const std::string& label) {
    audio::CallbackInfo info;
    info.kind = audio::CallbackKind::Marker;
    info.label = label;
    scene.MyCallbackFunction(0, info.kind, info);
}

// False for an object that does not exist as well as for an inactive one, so a misspelt name
// passes an EXPECT_FALSE.
bool MeditationTest::active(const std::string& name) const {
    const auto* o = object(name);
    return o && o->activeInHierarchy();
}

mechanisms::SandEffect* MeditationTest::sand() const {
    auto* o = object("Sand");
    return o ? o->getComponent<mechanisms::SandEffect>() : nullptr;
}

// Counts requests since the capture log was last cleared. A post that could not be played counts
// too.
int MeditationTest::posted(const std::string& event) const {
    return static_cast<int>(std::count_if(
        app_->audio().captureLog().begin(), app_->audio().captureLog().end(),
        [&](const audio::CaptureEntry& e) { return e.kind == audio::CallKind::Post && e.name == event; }));
}

// Keeps the order of the calls and any repeats, so a comparison with one element also proves that
// the switch was set just once.
std::vector<std::string> MeditationTest::switchStates(const std::string& group) const {
    std::vector<std::string> out;
    for (const auto& e : app_->audio().captureLog()) {
        if (e.kind == audio::CallKind::Switch && e.name == group) {
            out.push_back(e.value);
        }
    }
    return out;
}

float MeditationTest::lastParameter(const std::string& name) const {
    return app_->audio().parameter(name);
}

std::string MeditationTest::requestedScene() const {
    return shell::ScreenManager::Instance().m_sceneToLoad;
}

int MeditationTest::logCount(const std::string& fragment) const {
    // The local copy supplies both iterators, so the search runs over a single container.
    const auto entries = engine::Log::entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const engine::LogEntry& e) {
        return e.text.find(fragment) != std::string::npos;
    }));
}

std::vector<std::string> MeditationTest::actions() const {
    std::vector<std::string> out;
    for (const auto& r : app_->reporting()->recent()) {
        if (r.kind == "event") {
            // Gives lines such as "Travel 1 / Guided Meditation 1 : Started"; an absent field
            // becomes an empty text.
            out.push_back(r.fields.value("category", "") + " / " + r.fields.value("action", ""));
        }
    }
    return out;
}

std::vector<std::string> MeditationTest::appEvents() const {
    std::vector<std::string> out;
    for (const auto& r : app_->reporting()->recent()) {
        if (r.kind == "app-event") {
            out.push_back(r.fields.value("name", ""));
        }
    }
    return out;
}

std::vector<std::string> MeditationTest::screenViews() const {
    std::vector<std::string> out;
    for (const auto& r : app_->reporting()->recent()) {
        if (r.kind == "screen-view") {
            // The view's name comes from "name", or from "screen" if that field is absent.
            out.push_back(r.fields.value("name", r.fields.value("screen", "")));
        }
    }
    return out;
}

std::int64_t MeditationTest::valueOf(const std::string& action) const {
    std::int64_t value = -1;
    for (const auto& r : app_->reporting()->recent()) {
        if (r.kind == "event" && r.fields.value("action", "") == action && r.fields.contains("value")) {
            // Later reports overwrite earlier ones, so the last match wins.
            value = r.fields["value"].get<std::int64_t>();
        }
    }
    return value;
}

} // namespace meditation_test

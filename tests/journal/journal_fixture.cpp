/*
 * Builds a temporary content folder of small JSON scenes, starts a headless application on it and
 * gives the journal tests helpers to drive it. SetUp writes the scenes, registers the component
 * types they name, creates the application and resets the singletons; TearDown takes this down in
 * the order scene, singletons, application, folder. A test normally records played steps with
 * playStep(), opens a scene and then moves time forward by frames, which is when touches and scene
 * changes take effect. The object names in the scene text are what the tests look up.
 */
#include "journal_fixture.hpp"

#include "content/dlc_manager.hpp"
#include "core/travels.hpp"
#include "engine/platform.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/presentation_types.hpp"
#include "journal/journal_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace journal_test {

namespace fs = std::filesystem;

namespace {

// A rect member without enclosing braces, to be spliced into an object: anchors from 0 to 1 with
// size 0 stretch it over its whole parent.
const char* kFull =
    R"("rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "size": [0, 0]})";

// The strings go into the JSON unescaped, and onClick must be a complete JSON array because it is
// inserted without quotes. Both anchors are the parent's centre, so x and y are offsets from
// there. No comma is added; the caller joins the pieces.
std::string button(const std::string& id, const std::string& name, int x, int y, const std::string& onClick) {
    return R"({"id": ")" + id + R"(", "name": ")" + name +
           R"(", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [160, 120]},
      "components": [{"type": "Image", "fields": {"sprite": "builtin/white", "raycastTarget": true}},
                     {"type": "Button", "fields": {"onClick": )" +
           onClick + "}}]}";
}

// References between objects use ids, while activity() and tray() find "Controller" and "Tray" by
// name, so both must stay. The tray's height of 0.3 is also built into pixelsOf() in the sand
// tests, which turns vertices into window pixels.
std::string activityScene() {
    return std::string(R"({"name": "TestActivity", "objects": [
      {"id": "camera", "name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
      {"id": "light", "name": "Light", "transform": {"rotation": [-38, 28, 0]}, "components": [{"type": "Light"}]},
      {"id": "tray", "name": "Tray", "transform": {"position": [0, 0.3, 0]}, "components": [
        {"type": "MeshRenderer", "fields": {"shader": "Lit/Diffuse", "texture": "builtin/sand", "color": "#A08860", "layer": 8, "sortingOrder": 5}},
        {"type": "SandDrawingEffect", "fields": {"m_frame": {"ref": "frame"}, "m_drawingRadius": 0.2}}]},
      {"id": "frame", "name": "Frame", "transform": {"position": [0, 0.3, 0]}, "components": [
        {"type": "MeshRenderer", "fields": {"shader": "Unlit/Texture", "texture": "test/frame.png", "sortingOrder": 6}}]},
      {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        )") +
           button("keep", "KeepButton", 380, -900,
                  R"([{"target": "controller", "operation": "OnValidationBtn"}])") +
           R"(,
        {"id": "message", "name": "Message", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 200], "size": [900, 60]},
         "components": [{"type": "Text", "fields": {"text": ""}}]},
        {"id": "fade", "name": "Fade", )" +
           kFull + R"(, "components": [{"type": "Image", "fields": {"sprite": "builtin/white"}}]}]},
      {"id": "controller", "name": "Controller", "components": [
        {"type": "AnalyticsReporter"},
        {"type": "ActivityScene", "fields": {"m_canvas": {"ref": "canvas"}, "googleAnalytics": {"ref": "controller"},
          "m_fadeoutscreen": {"ref": "fade"}, "m_targetCamera": {"ref": "camera"}, "m_objectToShot": {"ref": "tray"},
          "m_firstTimeTutoVoicePlayEvent": "Play_VO_Activity_Drawing_Advice", "m_firstTimeTutoVoiceStopEvent": "Stop_VO_Activity_Drawing_Advice",
          "m_ambiancePlayEvent": "Play_AMB_Activity_Sand", "m_ambianceStopEvent": "Stop_AMB_Activity_Sand",
          "m_validationBtn": {"ref": "keep"}, "m_messageText": {"ref": "message"}}}]}]})";
}

// The in-game journal (inGame) or the journal scene: a book of 28 scene pages, its controls and dots.
std::string journalScene(const std::string& name, bool inGame) {
    std::string pages, notebookPages, dots, dotRefs;
    // Seven steps of four book pages make 28, and each step brings two played pictures, which
    // makes the 14 below. Step 3 therefore starts at book page 12 and uses played pictures 6 and
    // 7.
    for (int i = 0; i < 28; ++i) {
        pages += std::string(i ? ", " : "") + "\"scene/page_" + std::to_string(i) + ".png\"";
    }
    for (int i = 0; i < 14; ++i) {
        notebookPages += std::string(i ? ", " : "") + "\"played/page_" + std::to_string(i) + ".png\"";
    }
    // Each dot begins with a comma because the dots follow the DoneText object in the children
    // list; dotRefs fills an array of its own, so its first entry has none.
    for (int i = 0; i < 7; ++i) {
        dots += R"(, {"id": "dot)" + std::to_string(i) + R"(", "name": "Dot)" + std::to_string(i) +
                R"(", "rect": {"size": [20, 20]}, "components": [{"type": "Image"}]})";
        dotRefs += std::string(i ? ", " : "") + R"({"ref": "dot)" + std::to_string(i) + R"("})";
    }
    // The two journals differ in their name and this controller type; the book, buttons and dots
    // are the same.
    const std::string controller = inGame ? "TravelJournalInGameScene" : "TravelJournalScene";
    return R"({"name": ")" + name + R"(", "objects": [
      {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
      {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"id": "book", "name": "Book", "rect": {"anchoredPosition": [0, 100], "size": [1040, 711]},
         "components": [{"type": "BookWidget", "fields": {"m_pages": [)" +
           pages + R"(]}}]},
        )" +
           button("left", "LeftButton", -400, -400, R"([{"target": "notebook", "operation": "FlipLeft"}])") +
           "," +
           button("right", "RightButton", 400, -400,
                  R"([{"target": "notebook", "operation": "FlipRight"}])") +
           "," +
           button("continue", "ContinueButton", 0, -700,
                  R"([{"target": "controller", "operation": "OnMapBtn"}])") +
           "," + button("share", "ShareButton", 400, 800, R"([{"target": "sharer", "operation": "Share"}])") +
           R"(,
        {"id": "done", "name": "DoneText", "rect": {"size": [600, 60]}, "components": [{"type": "Text", "fields": {"text": "Done"}}]})" +
           dots + R"(,
        {"id": "fade", "name": "Fade", )" +
           kFull + R"(, "components": [{"type": "Image", "fields": {"sprite": "builtin/white"}}]}]},
      {"id": "notebook", "name": "Notebook", "components": [{"type": "Notebook", "fields": {
        "m_book": {"ref": "book"}, "pagesToShow": [)" +
           notebookPages + R"(], "backPage": "played/back.png",
        "leftBtn": {"ref": "left"}, "rightBtn": {"ref": "right"}, "submitButton": {"ref": "continue"},
        "MeditationDoneText": {"ref": "done"}, "circle": [)" +
           dotRefs + R"(], "m_inGameAudio": {"ref": "audio"}}}]},
      {"id": "audio", "name": "Voices", "components": [{"type": "TravelJournalInGameAudio"}]},
      {"id": "sharer", "name": "Sharer", "components": [{"type": "ShareButton", "fields": {"m_webPageAddress": "https://ulo.example.org"}}]},
      {"id": "controller", "name": "Controller", "components": [
        {"type": "AnalyticsReporter"},
        {"type": ")" +
           controller +
           R"(", "fields": {"googleAnalytics": {"ref": "controller"}, "m_fadeoutscreen": {"ref": "fade"}}}]}]})";
}

std::string libraryScene() {
    return std::string(R"({"name": "TestLibrary", "objects": [
      {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera"}]},
      {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Filler0", "rect": {"size": [200, 300]}, "components": [{"type": "RawImage"},
          {"type": "ActivityImageFiller", "fields": {"m_travelIndex": 1, "m_travelStepIndex": 0, "m_imageIndex": 0}}]},
        {"name": "Filler1", "rect": {"size": [200, 300]}, "components": [{"type": "RawImage"},
          {"type": "ActivityImageFiller", "fields": {"m_travelIndex": 1, "m_travelStepIndex": 0, "m_imageIndex": 1}}]}]}]})");
}

} // namespace

void JournalTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-journal-content");
    for (const char* t : {"DarkScreen", "ShareSheet"}) {
        test_support::copyTemplate(content_, t);
    }
    std::ofstream(content_ / "scenes" / "TestActivity.scene.json") << activityScene();
    // A wooden frame as the tray's: opaque around an opening that meets the tray's edges.
    auto frame = engine::Texture::create(400, 400, {120, 80, 50, 255});
    // Clears pixels 29 to 370 both ways, an opening of 342 pixels with a border of 29 on each
    // side.
    for (int y = 29; y < 371; ++y) {
        for (int x = 29; x < 371; ++x) {
            frame->setPixel(x, y, {0, 0, 0, 0});
        }
    }
    fs::create_directories(content_ / "test");
    frame->savePNG(content_ / "test" / "frame.png");
    std::ofstream(content_ / "scenes" / "TestInGameJournal.scene.json")
        << journalScene("TestInGameJournal", true);
    std::ofstream(content_ / "scenes" / "TestJournal.scene.json") << journalScene("TestJournal", false);
    std::ofstream(content_ / "scenes" / "TestLibrary.scene.json") << libraryScene();
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    // The scenes name their components by type string, so the types are registered before a scene
    // can be opened.
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    settings::registerSettingsTypes();
    mechanisms::registerMechanismsTypes();
    meditation::registerMeditationTypes();
    journal::registerJournalTypes();

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    options.echoLog = std::getenv("ULO_TEST_ECHO_LOG") != nullptr;
    app_ = std::make_unique<test_support::HeadlessApp>(options);
    freshRecord();
    // These singletons outlive a test, so state from an earlier one in the same process is dropped
    // before the content is looked at afresh.
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    engine::Log::clear();
}

void JournalTest::TearDown() {
    closeScene();
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    app_.reset();
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void JournalTest::freshRecord() {
    test_support::freshRecord();
}

// Leaves this step as the current selection and counts its meditation as completed, which the
// journals read when they open. Calls add up: steps 0 to 3 in a row leave step 3 selected and four
// meditations counted. The id is derived from the same travel number so that the two agree.
void JournalTest::playStep(int travel, int step, core::MediatationLength length) {
    auto& g = game();
    g.m_currentSelectedTravel = travel;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
    g.m_currentSelectedStep = step;
    g.m_mediationLength = length;
    g.IncrementTravelStepPlayCount(travel, step);
    g.IncTravelPlayedMeditationLength(travel, length);
}

void JournalTest::open(const std::string& scene) {
    // A failed ASSERT leaves open() but not the calling test, which goes on with no new scene.
    ASSERT_TRUE(app_->harness().loadScene(scene));
    app_->harness().frame();
}

void JournalTest::closeScene() {
    // TearDown also runs after a SetUp that stopped early, when there is no application yet.
    if (app_) {
        app_->harness().loadScene("Empty");
        app_->harness().frame();
    }
}

void JournalTest::stroke(engine::Vec2 from, engine::Vec2 to, int frames) {
    app_->harness().touchDown(from);
    app_->harness().frame();
    for (int i = 1; i <= frames; ++i) {
        // Runs from 1/frames to exactly 1, so the last move already lies on the end point: with 20
        // frames the steps are 0.05. With frames at 0 the loop is skipped and nothing is divided.
        const float f = static_cast<float>(i) / static_cast<float>(frames);
        app_->harness().touchMove(from + (to - from) * f);
        app_->harness().frame();
    }
    app_->harness().touchUp(to);
    app_->harness().frame();
}

void JournalTest::waitStored() {
    // The worker runs on the wall clock, the frames on the virtual one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // activity() is looked up on each pass, since it is null once the scene has gone, and the wait
    // ends then. Reaching the deadline is not reported, so the caller must check the outcome.
    while (activity() && activity()->isStoring() && std::chrono::steady_clock::now() < until) {
        app_->harness().frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app_->harness().frame();
}

// Counts over the application's whole capture log, so a test that opens several scenes has to
// allow for earlier posts. The two iterators come from separate calls, which needs captureLog() to
// return a reference to one container.
int JournalTest::posted(const std::string& event) const {
    return static_cast<int>(std::count_if(
        app_->audio().captureLog().begin(), app_->audio().captureLog().end(),
        [&](const audio::CaptureEntry& e) { return e.kind == audio::CallKind::Post && e.name == event; }));
}

std::string JournalTest::requestedScene() const {
    return shell::ScreenManager::Instance().m_sceneToLoad;
}

fs::path JournalTest::dataFolder() const {
    return engine::Platform::persistentDataPath();
}

} // namespace journal_test

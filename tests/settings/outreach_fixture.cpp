/*
 * Builds a small scene as JSON text, writes it into a temporary content folder and runs it in a
 * test harness, so that tests can press real buttons and then read what reached the audio engine,
 * the save file and the debug log. The string helpers assemble the scene, and SetUp loads it once
 * the types it names are registered. The remaining methods either act on the running scene or
 * search what was recorded since SetUp cleared both logs. The sound service and the game manager
 * are process-wide, so SetUp and TearDown must install and reset them in matching pairs.
 */
#include "outreach_fixture.hpp"

#include "engine/files.hpp"
#include "engine/ui/presentation_types.hpp"
#include "engine/ui/ui.hpp"
#include "services/sound.hpp"
#include "settings/settings_types.hpp"
#include "shell/shell_types.hpp"

#include <cmath>
#include <fstream>
#include <limits>

namespace settings_test {

namespace fs = std::filesystem;

// The count goes up before the handle is tested, so a call is recorded even when no panel is
// bound.
void StandInHome::HideEmailPanel() {
    ++hides;
    if (m_emailPanel) {
        m_emailPanel->setActive(false);
    }
}

namespace {

// The arguments are pasted in unescaped: rect, component and onClick must already be valid JSON,
// and id and name must hold no quotes. A non-empty extra has to start with its own comma, because
// it lands right after the bracket that closes the components.
std::string button(const std::string& id, const std::string& name, const std::string& rect,
                   const std::string& component, const std::string& onClick, const std::string& extra = "") {
    // The separator is added only together with a component, so an empty one leaves the list
    // ending at the SoundEventSender instead of at a dangling comma, which would make the scene
    // unreadable as JSON.
    return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "rect": )" + rect +
           R"(, "components": [{"type": "Image"}, {"type": "Button", "fields": {"onClick": )" + onClick +
           R"(}}, {"type": "SoundEventSender", "fields": {"m_EventName": "Play_SFX_ULO_Click"}})" +
           (component.empty() ? "" : ", " + component) + "]" + extra + "}";
}

// The id doubles as the object's name and as the stem for its children: "Voice" gives VoiceFill
// and VoiceHandle, which the slider refers to and which tests look up by name. The handle carries
// a script pointing back at its slider. The change handler is called on soundPanel, so handler
// must name an operation of a component there.
std::string slider(const std::string& id, float y, const std::string& handler) {
    return R"({"id": ")" + id + R"(", "name": ")" + id +
           R"(", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
        "anchoredPosition": [0, )" +
           std::to_string(y) + R"(], "size": [600, 60]},
      "components": [{"type": "Image"}, {"type": "Slider", "fields": {"fillRect": {"ref": ")" +
           id + R"(Fill"}, "handleRect": {"ref": ")" + id +
           R"(Handle"}, "onValueChanged": [{"target": "soundPanel",
           "operation": ")" +
           handler + R"("}]}}],
      "children": [
        {"id": ")" +
           id + R"(Fill", "name": ")" + id +
           R"(Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
         "components": [{"type": "Image"}]},
        {"id": ")" +
           id + R"(Handle", "name": ")" + id +
           R"(Handle", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 1], "size": [80, 0]},
         "components": [{"type": "Image"}, {"type": "AudioSliderHandlerScript", "fields": {"m_parentSlider": {"ref": ")" +
           id + R"("}}}]}]})";
}

// The input field needs a separate text object to write into, so the id also yields a child:
// "Email" gives EmailText. The field's own id serves as its target graphic, which is the Image
// placed beside it.
std::string field(const std::string& id, float y) {
    return R"({"id": ")" + id + R"(", "name": ")" + id +
           R"(", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
        "anchoredPosition": [0, )" +
           std::to_string(y) + R"(], "size": [700, 100]},
      "components": [{"type": "Image"}, {"type": "InputField", "fields": {"textComponent": {"ref": ")" +
           id + R"(Text"}, "targetGraphic": {"ref": ")" + id + R"("}}}],
      "children": [{"id": ")" +
           id + R"(Text", "name": ")" + id +
           R"(Text", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "components": [{"type": "Text"}]}]})";
}

// Every "ref" must match an "id" in this text, so renaming one means changing both. The id "home"
// sits on a component rather than on its object. Click operations are listed in the order they are
// meant to run: Yes sends its sound, confirms the reset and then hides the panel, while No leaves
// out the confirmation.
std::string standInScene() {
    // The settings button and its three sub-buttons share this rect, so the folded menu is one
    // stack at y 75, the height the folding test expects them to return to.
    const std::string menuRect =
        R"({"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [120, 75], "size": [120, 120]})";
    return R"({"name": "OutreachTest", "objects": [
  {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    )" +
           button(
               "resetSub", "ResetSub", menuRect,
               R"({"type": "ResetButton", "fields": {"m_resetPanel": {"ref": "resetPanel"}}})",
               R"([{"target": "resetSub", "operation": "OnClicked"}, {"target": "resetSub", "operation": "ShowResetPanel"}])") +
           ",\n" +
           button(
               "soundSub", "SoundSub", menuRect,
               R"({"type": "SoundButton", "fields": {"m_soundPanel": {"ref": "soundPanel"}}})",
               R"([{"target": "soundSub", "operation": "OnClicked"}, {"target": "soundSub", "operation": "ShowSoundPanel"}])") +
           ",\n" + button("cloudSub", "CloudSub", menuRect, "", "[]") + ",\n" +
           // Drawn above the folded sub-buttons, so a press on it is its own.
           button(
               "settings", "Settings", menuRect,
               R"({"type": "SettingsButton", "fields": {"m_resetButton": {"ref": "resetSub"}, "m_soundButton": {"ref": "soundSub"}, "m_cloudButton": {"ref": "cloudSub"}}})",
               R"([{"target": "settings", "operation": "OnClicked"}])") +
           R"(,
    {"id": "soundPanel", "name": "SoundPanel", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Image"}, {"type": "SoundPanel", "fields": {"m_musicSlider": {"ref": "Music"},
       "m_ambiancesSlider": {"ref": "Ambiance"}, "m_voicesSlider": {"ref": "Voice"}}}],
     "children": [)" +
           slider("Music", 300, "OnMusicSliderChanged") + ",\n" +
           slider("Ambiance", 100, "OnAmbianceSliderChanged") + ",\n" +
           slider("Voice", -100, "OnVoiceSliderChanged") + R"(]},
    {"id": "resetPanel", "name": "ResetPanel", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Image"}, {"type": "ResetPanel"}],
     "children": [)" +
           button(
               "yes", "Yes", R"({"anchoredPosition": [-200, 0], "size": [300, 120]})", "",
               R"([{"target": "yes", "operation": "SendSoundEvent"}, {"target": "resetPanel", "operation": "OnYesBtnClicked"}, {"target": "resetPanel", "operation": "HideResetPanel"}])") +
           ",\n" +
           button(
               "no", "No", R"({"anchoredPosition": [200, 0], "size": [300, 120]})", "",
               R"([{"target": "no", "operation": "SendSoundEvent"}, {"target": "resetPanel", "operation": "HideResetPanel"}])") +
           R"(]},
    {"id": "emailPanel", "name": "EmailPanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "SubscribeNews", "fields": {"m_email": {"ref": "Email"}, "m_inputName": {"ref": "Name"},
       "m_customDestination": {"ref": "Destination"}, "m_invalidEmail": {"ref": "Invalid"}, "m_feedbackSentence": {"ref": "Feedback"},
       "m_mainScene": {"ref": "home"}}}],
     "children": [)" +
           field("Email", 600) + ",\n" + field("Name", 480) + ",\n" + field("Destination", 360) + R"(,
       {"id": "Invalid", "name": "Invalid", "active": false, "rect": {"size": [600, 60]}, "components": [{"type": "Text"}]},
       {"id": "Feedback", "name": "Feedback", "active": false, "rect": {"size": [600, 60]}, "components": [{"type": "Text"}]}]}]},
  {"name": "Home", "components": [{"type": "StandInHome", "id": "home", "fields": {"m_emailPanel": {"ref": "emailPanel"}}},
                                  {"type": "NewsletterPendingSender"}]}
]})";
}

} // namespace

// The order matters: the content must be on disk and the types registered before loadScene, and
// the display and the sound service both need the harness's application.
void OutreachTest::SetUp() {
    content_ = engine::testing::makeTempFolder("ulo-outreach-content");
    fs::create_directories(content_ / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the harness can read it.
    std::ofstream(content_ / "scenes" / "OutreachTest.scene.json") << standInScene();
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    settings::registerSettingsTypes();
    // The registered name must equal the "type" string used in the scene text.
    engine::TypeRegistry::global().add<StandInHome>("StandInHome");

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    harness_ = std::make_unique<engine::testing::Harness>(options);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    // Drops what an earlier test left in the single instance, then init starts it again.
    core::GameManager::ResetForTests();
    core::GameManager::Instance().init();
    // Both logs are emptied after the installation but before the scene loads, so counts leave out
    // the set-up above and include whatever the scene does while starting.
    engine::Log::clear();
    audio_->clearCaptureLog();
    // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
    ASSERT_TRUE(harness_->loadScene("OutreachTest"));
    harness_->frames(2);
}

// Users go before what they use: the sound service refers to both the application and the audio
// engine, and the display was built on the harness's application, so the harness may only go after
// them.
void OutreachTest::TearDown() {
    services::Sound::uninstall();
    display_.reset();
    harness_.reset();
    audio_.reset();
    core::GameManager::ResetForTests();
    // With an error code remove_all does not throw on a file system error, so a folder that cannot
    // be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

// A returned reference cannot express "not found", and ASSERT macros cannot be used in a function
// returning a value, so a missing object is recorded as a failure and then ends the test by
// exception.
engine::SceneObject& OutreachTest::object(const std::string& name) {
    auto* o = harness_->find(name);
    if (!o) {
        ADD_FAILURE() << "no object " << name;
        throw std::runtime_error("no object " + name);
    }
    return *o;
}

// A missed tap is a non-fatal failure: time still advances and the test goes on.
void OutreachTest::tap(const std::string& name, double settle) {
    EXPECT_TRUE(harness_->tap(name)) << name;
    harness_->advance(settle);
}

// Canvas coordinates grow upwards, so the height is flipped: on a canvas 1920 units high, 100 from
// the top becomes 1820. The scene must contain a Canvas.
engine::Vec2 OutreachTest::pixelsAt(float x, float yFromTop) const {
    const auto* canvas = harness_->world().findComponent<engine::Canvas>();
    const engine::Vec2 size = canvas->size();
    return canvas->canvasToScreen({x, size.y - yFromTop});
}

float OutreachTest::lastParameter(const std::string& name) const {
    // NaN equals nothing, so a float comparison against a parameter that was never sent fails,
    // where a default of 0 could pass by chance.
    float value = std::numeric_limits<float>::quiet_NaN();
    for (const auto& e : audio_->captureLog()) {
        if (e.kind == audio::CallKind::Parameter && e.name == name) {
            // There is no early exit, so later entries overwrite earlier ones and the newest
            // remains. The log keeps values as text.
            value = std::stof(e.value);
        }
    }
    return value;
}

int OutreachTest::posted(const std::string& name) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        // The conditional binds more loosely than &&, so both tests together decide between 1 and
        // 0.
        n += e.kind == audio::CallKind::Post && e.name == name ? 1 : 0;
    }
    return n;
}

// A missing file reads as empty text, so a search in it finds nothing and the expectation fails
// normally.
std::string OutreachTest::savedFile() const {
    return engine::readWholeFile(harness_->dataFolder() / "SavedData.json").value_or("");
}

int OutreachTest::logLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& e : engine::Log::entries()) {
        // An entry counts once, however often it contains the fragment.
        n += e.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return n;
}

} // namespace settings_test

/*
 * Builds a small travel map as JSON text, writes it into a content folder made for the test and
 * runs it in a headless application. SetUp registers the component types, starts the application
 * and resets the shared singletons, then selects travel 0. A test chooses its travel and progress
 * before openMap, because the scene text takes the travel number from the game manager and the map
 * picks its first selection on opening. closeMap swaps in an empty scene, after which the map can
 * be opened again on the same record. The query helpers read the audio capture log and the harness
 * log, which keep entries from earlier in the test.
 */
#include "map_scene_fixture.hpp"

#include "content/dlc_manager.hpp"
#include "core/travels.hpp"
#include "engine/ui/presentation_types.hpp"
#include "map/map_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace map_test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Anchors and pivot sit at the centre, so x and y are offsets from the middle of the parent.
Json rect(float x, float y, float w = 120, float h = 120) {
    return {{"anchorMin", {0.5, 0.5}},
            {"anchorMax", {0.5, 0.5}},
            {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {x, y}},
            {"size", {w, h}}};
}

// The id must be one given to an object in the same scene text; names play no part in references.
Json refTo(const std::string& id) {
    return {{"ref", id}};
}

Json image() {
    return {{"type", "Image"}, {"fields", {{"color", "#FFFFFF"}}}};
}

// The target is an object id and the operation a method on it. The target need not be the button
// itself: the length buttons call the map controller.
Json button(const std::string& target, const std::string& operation) {
    return {{"type", "Button"},
            {"fields", {{"onClick", Json::array({{{"target", target}, {"operation", operation}}})}}}};
}

// No children key is written here; the path and the soundscape holders add theirs afterwards.
Json uiObject(const std::string& id, const std::string& name, Json r, Json components) {
    return {{"id", id}, {"name", name}, {"rect", std::move(r)}, {"components", std::move(components)}};
}

// Builds a step button whose sound names follow the travel selected at this moment, so
// selectTravel must come before the scene text is made. Step 0 of travel 0 gets
// Play_Meditation_Voyage_01_Etape_01.
Json stepButton(int step, float x, float y) {
    const std::string id = "step" + std::to_string(step);
    const std::string tt =
        "Voyage_0" + std::to_string(core::GameManager::Instance().m_currentSelectedTravel + 1);
    // The zero is a fixed prefix, so the two-digit form holds for one-digit numbers only. The
    // highest used, step 7, gives 08.
    const std::string ss = "0" + std::to_string(step + 1);
    // The ten-minute length is 10.5 and not 10, so a test that reads it back can tell that it came
    // from the step button.
    Json fields = {{"m_stepNumber", step},
                   {"m_titleFirstLine", "Step " + std::to_string(step + 1)},
                   {"m_titleSecondLine", "Title of step " + std::to_string(step + 1)},
                   {"m_soundPlayEventName", "Play_Meditation_" + tt + "_Etape_" + ss},
                   {"m_soundStopEventName", "Stop_Meditation_" + tt + "_Etape_" + ss},
                   {"m_soundPauseEventName", "Pause_Meditation_" + tt + "_Etape_" + ss},
                   {"m_soundResumeEventName", "Resume_Meditation_" + tt + "_Etape_" + ss},
                   {"m_soundSwitchGroupName", "Switch_Etape"},
                   {"m_soundSwitchStateName", "Etape_" + ss},
                   {"m_tenMinuteMeditationDuration", 10.5},
                   {"m_winter_Background", refTo("winter")},
                   {"m_spring_Background", refTo("spring")},
                   {"m_summer_Background", refTo("summer")},
                   {"m_fall_Background", refTo("fall")}};
    return uiObject(id, "Step" + std::to_string(step), rect(x, y),
                    {image(), button(id, "OnStepSelected"), {{"type", "StepBtn"}, {"fields", fields}}});
}

} // namespace

// Object ids tie the scene together: the fields of the map controller, filled in near the end,
// refer to objects created earlier. Changing an id means changing its reference as well.
std::string TestMapScene() {
    Json canvasChildren = Json::array();
    for (const char* season : {"winter", "spring", "summer", "fall"}) {
        canvasChildren.push_back(
            uiObject(season, std::string(season) + "Background", rect(0, 0, 1080, 1920), {image()}));
    }
    // The path: four points per segment, between the step buttons' places.
    Json points = Json::array();
    Json pointRefs = Json::array();
    // Six segments join the seven steps. Segment 0 has y values -700, -640, -500 and -560: its
    // first and third points lie at x 0 on steps 0 and 1, while the second and fourth lie between
    // them at x 80.
    for (int s = 0; s < 6; ++s) {
        const float y0 = -700.0f + 200.0f * static_cast<float>(s);
        const float ys[4] = {y0, y0 + 60, y0 + 200, y0 + 140};
        for (int k = 0; k < 4; ++k) {
            // Ids run on across segments, so segment 2 uses p8 to p11 and the last point is p23.
            // The references keep this order, four in a row for each segment.
            const std::string id = "p" + std::to_string(4 * s + k);
            points.push_back(uiObject(id, "Point" + std::to_string(4 * s + k),
                                      rect(k % 2 ? 80.0f : 0.0f, ys[k], 1, 1), Json::array()));
            pointRefs.push_back(refTo(id));
        }
    }
    // Despite its name, the m_StepBtnArray field receives the path's points and not the step
    // buttons.
    Json path = uiObject("path", "Path", rect(0, 0, 1080, 1920),
                         {{{"type", "TravelPath"},
                           {"fields", {{"m_StepBtnArray", pointRefs}, {"m_pathTexture", "builtin/white"}}}}});
    path["children"] = points;
    canvasChildren.push_back(path);
    // The steps climb by 200 from -700 for step 0 to 500 for step 6, matching the ends of the path
    // segments.
    for (int s = 0; s < 7; ++s) {
        canvasChildren.push_back(stepButton(s, 0, -700.0f + 200.0f * static_cast<float>(s)));
    }
    canvasChildren.push_back(stepButton(7, 300, 700));
    // Only the name changes, from Step7 to the one that step(7) looks up. The id stays step7,
    // which the button's own click target uses.
    canvasChildren.back()["name"] = "BonusStep";
    Json soundscapeRefs = Json::array();
    // Soundscape k is linked to step k, so step 0 has none. The event number is one higher, as
    // with steps: soundscape 1 plays Voyage_01_02, and the travel part stays 01 whichever travel
    // is selected.
    for (int k = 1; k <= 6; ++k) {
        const std::string id = "soundscape" + std::to_string(k);
        // The map's array refers to this holder, while the button component sits on its child.
        // Tests therefore check the holder to see whether a soundscape is shown.
        Json holder = uiObject(id, "Soundscape" + std::to_string(k),
                               rect(-300, -700.0f + 200.0f * static_cast<float>(k)), Json::array());
        holder["children"] = Json::array(
            {uiObject(id + "btn", "SoundscapeButton" + std::to_string(k), rect(0, 0),
                      {image(),
                       button(id + "btn", "OnSounscapeSelected"),
                       {{"type", "SoundScapeButton"},
                        {"fields",
                         {{"m_linkedStepButtonIndex", k},
                          {"m_titleFirstLine", "Soundscape " + std::to_string(k)},
                          {"m_soundPlayEventName", "Play_Soundscape_Voyage_01_0" + std::to_string(k + 1)},
                          {"m_winter_Background", refTo("winter")},
                          {"m_spring_Background", refTo("spring")},
                          {"m_summer_Background", refTo("summer")},
                          {"m_fall_Background", refTo("fall")}}}}})});
        canvasChildren.push_back(holder);
        soundscapeRefs.push_back(refTo(id));
    }
    // The order is that of the map's timer fields and not of the durations: fifteen minutes comes
    // fifth, after thirty. Length1 is thus ten minutes and Length2 twenty.
    const char* lengths[] = {"OnSixMinSelected",    "OnTenMinSelected",     "OnTwentyMinSelected",
                             "OnThirtyMinSelected", "OnFifteenMinSelected", "OnFortyMinSelected"};
    // Centres run from -450 to 450 in steps of 180; at a width of 150 this leaves gaps of 30, so a
    // tap on one centre does not touch its neighbour.
    for (int i = 0; i < 6; ++i) {
        canvasChildren.push_back(uiObject("len" + std::to_string(i), "Length" + std::to_string(i),
                                          rect(-450.0f + 180.0f * static_cast<float>(i), -860, 150, 80),
                                          {image(), button("map", lengths[i]), {{"type", "HourGlassBtn"}}}));
    }
    // The click goes through OnClickWithValidation on the button itself, which can refuse it
    // before the map hears of it.
    canvasChildren.push_back(
        uiObject("play", "Play", rect(0, -760, 200, 200),
                 {image(),
                  button("play", "OnClickWithValidation"),
                  {{"type", "MapScenePlayButton"}},
                  {{"type", "SoundEventSender"}, {"fields", {{"m_EventName", "Play_SFX_ULO_Click"}}}}}));
    canvasChildren.push_back(uiObject("journal", "Journal", rect(-400, 860, 120, 120), {image()}));
    canvasChildren.push_back(uiObject("sand", "Sand", rect(400, 860, 120, 120), {image()}));
    canvasChildren.push_back(
        uiObject("sahara", "SaharaBonusVoice", rect(300, 500),
                 {image(), button("sahara", "OnButtonClicked"), {{"type", "MeditationOnConditionSahara"}}}));
    canvasChildren.push_back(uiObject(
        "grandnord", "GrandNordBonusVoice", rect(-300, 500),
        {image(), button("grandnord", "OnButtonClicked"), {{"type", "MeditationOnConditionGrandNord"}}}));
    Json texts = Json::array();
    // Each id doubles as the object name, and the texts start empty so that what a test reads was
    // written by the map.
    for (const char* id : {"title1", "title2", "timer"}) {
        canvasChildren.push_back(
            uiObject(id, id, rect(0, 800, 900, 80), {{{"type", "Text"}, {"fields", {{"text", ""}}}}}));
    }
    // The panel spans the same 1080 by 1920 area as the backgrounds; the map turns it on during
    // the countdown.
    canvasChildren.push_back(uiObject("blocker", "ClickBlocker", rect(0, 0, 1080, 1920), {image()}));
    canvasChildren.push_back(
        uiObject("fade", "Fade", rect(0, 0, 1080, 1920),
                 {{{"type", "Image"}, {"id", "fadeImage"}, {"fields", {{"color", "#000000"}}}}}));
    // The bonus step is left out, so a position in this array equals a step number from 0 to 6. A
    // stored last step of 7 therefore finds no button here.
    Json stepRefs = Json::array();
    for (int s = 0; s < 7; ++s) {
        stepRefs.push_back(refTo("step" + std::to_string(s)));
    }
    Json mapFields = {{"m_timerText", refTo("timer")},
                      {"m_titleFirstLine", refTo("title1")},
                      {"m_titleSecondLine", refTo("title2")},
                      {"m_winter_Background", refTo("winter")},
                      {"m_spring_Background", refTo("spring")},
                      {"m_summer_Background", refTo("summer")},
                      {"m_fall_Background", refTo("fall")},
                      {"m_firstTimerBtn", refTo("len0")},
                      {"m_secondTimerBtn", refTo("len1")},
                      {"m_thirdTimerBtn", refTo("len2")},
                      {"m_fourthTimerBtn", refTo("len3")},
                      {"m_fifthTimerBtn", refTo("len4")},
                      {"m_sixthTimerBtn", refTo("len5")},
                      {"m_playBtn", refTo("play")},
                      {"m_clickDisabledPanel", refTo("blocker")},
                      {"m_travelJournalBtn", refTo("journal")},
                      {"m_sandBtn", refTo("sand")},
                      {"m_stepButton", stepRefs},
                      {"m_soundScapeArray", soundscapeRefs},
                      {"m_travelPathPanel", refTo("path")},
                      {"m_fadeoutscreen", refTo("fade")}};
    // The controller is a second root object beside the canvas, with the id map that the length
    // buttons call.
    Json scene = {
        {"name", "TestMap"},
        {"objects",
         Json::array({{{"id", "canvas"},
                       {"name", "Canvas"},
                       {"rect", Json::object()},
                       {"components", Json::array({{{"type", "Canvas"}}})},
                       {"children", canvasChildren}},
                      {{"id", "map"},
                       {"name", "MapController"},
                       {"components", Json::array({{{"type", "MapScene"}, {"fields", mapFields}}})}}})}};
    return scene.dump(1);
}

// The content folder must exist before the application, whose options carry its path, and the
// component types are registered before a scene names them.
void MapSceneTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-map-content");
    // The real loading scene, so a request made by the map goes the whole way to the target.
    test_support::copyScene(content_, "LoadingScene");
    for (const char* name : {"DarkScreen", "RatingPrompt"}) {
        test_support::copyTemplate(content_, name);
    }
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    map::registerMapTypes();
    services::rating::registerRatingTypes();

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    app_ = std::make_unique<test_support::HeadlessApp>(options, test_support::HeadlessApp::Reporting::None);
    // Reports the device as offline for the whole test. The override is global, so TearDown has to
    // clear it.
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    freshRecord();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    services::rating::RatingPrompt::Instance().resetForTesting();
    services::rating::RatingPrompt::Instance().setStorePage("https://store.example.org/ulo");
    // Clears what start-up logged, so that a later search of the log finds only messages from the
    // test itself.
    engine::Log::clear();
    selectTravel(0);
}

// The singletons are reset while the application still exists, and the folder goes last, once the
// application using it is gone.
void MapSceneTest::TearDown() {
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    app_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void MapSceneTest::freshRecord() {
    test_support::freshRecord();
}

// The macro is fixed at build time, but the folder is looked for at run time. Without the macro
// the answer is false.
bool MapSceneTest::haveBuiltBucket() {
#ifdef ULO_BUILT_ROOT
    return fs::is_directory(fs::path(ULO_BUILT_ROOT) / "bucket" / "ulo-android-production-en");
#else
    return false;
#endif
}

// The travel and its id are set before the bucket check, so tests that need no voices also work
// without a bucket. The number counts from 0 and the file names from 1: travel 1 copies
// ULO_TRAVEL_2_AMORCE_EN.pck and its two companions.
void MapSceneTest::selectTravel(int travel, [[maybe_unused]] bool withFullHalf) {
    game().m_currentSelectedTravel = travel;
    game().m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
    if (!haveBuiltBucket()) {
        return;
    }
#ifdef ULO_BUILT_ROOT
    const fs::path from =
        fs::path(ULO_BUILT_ROOT) / "bucket" / "ulo-android-production-en" / game().m_currentSelectedTravelId;
    const fs::path to = engine::Platform::persistentDataPath() / game().m_currentSelectedTravelId;
    fs::create_directories(to);
    const std::string n = std::to_string(travel + 1);
    std::vector<std::string> files = {"ULO_TRAVEL_" + n + "_AMORCE_EN.pck", "ulo_travel_" + n + "_amorce_en",
                                      "ulo_travel_" + n + "_amorce_en.manifest"};
    if (withFullHalf) {
        for (const std::string& f : {"ULO_TRAVEL_" + n + "_FULL_EN.pck", "ulo_travel_" + n + "_full_en",
                                     "ulo_travel_" + n + "_full_en.manifest"}) {
            files.push_back(f);
        }
    }
    // Copy errors are dropped, so a file absent from the bucket is simply absent on the device.
    // Existing copies are overwritten, which lets a test select the same travel twice.
    for (const std::string& f : files) {
        std::error_code ec;
        fs::copy_file(from / f, to / f, fs::copy_options::overwrite_existing, ec);
    }
#endif
}

// The text is written again at each opening, because the step buttons' event names depend on the
// selected travel. The assertions leave only this helper on failure, not the calling test.
void MapSceneTest::openMap() {
    {
        // The inner block closes the stream, so the whole text is on disk before the scene is
        // loaded.
        std::ofstream out(content_ / "scenes" / "TestMap.scene.json", std::ios::binary | std::ios::trunc);
        out << TestMapScene();
    }
    ASSERT_TRUE(app_->harness().loadScene("TestMap"));
    app_->harness().frame();
    ASSERT_NE(map(), nullptr);
}

void MapSceneTest::closeMap() {
    // The unnamed stream is closed at the end of this statement, before the load below reads the
    // file.
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    ASSERT_TRUE(app_->harness().loadScene("Empty"));
    app_->harness().frame();
}

// Index 7 is the bonus step. The result is null when the object or its component is not found.
map::StepBtn* MapSceneTest::step(int index) const {
    engine::SceneObject* o = app_->harness().find(index == 7 ? "BonusStep" : "Step" + std::to_string(index));
    return o ? o->getComponent<map::StepBtn>() : nullptr;
}

// A count of 3 plays steps 0 to 2, opens step 3 and leaves 2 as the last meditation. Step 3 is not
// marked as shown, which is what makes the map reveal its path; tests that want an immediate
// selection call SetWasShown for it.
void MapSceneTest::playSteps(int travel, int count) {
    for (int s = 0; s < count && s < 7; ++s) {
        game().SetTravelStepPlayCount(travel, s, 1);
        game().SetTravelStepState(travel, s, core::TravelStepState::E_AVAILABLE);
        game().SetWasShown(travel, s);
        game().setLasMeditationPlayed(travel, s);
    }
    // At 7 no numbered step is left to open. At 0 the loop does nothing and step 0 is opened.
    if (count < 7) {
        game().SetTravelStepState(travel, count, core::TravelStepState::E_AVAILABLE);
    }
}

// Counts posts since the capture began, across all maps opened in the test, so callers compare
// running totals.
int MapSceneTest::posted(const std::string& event) const {
    int n = 0;
    for (const auto& e : app_->audio().captureLog()) {
        n += e.kind == audio::CallKind::Post && e.name == event ? 1 : 0;
    }
    return n;
}

// Values come in call order, so the last element is the group's current setting.
std::vector<std::string> MapSceneTest::switchStates(const std::string& group) const {
    std::vector<std::string> out;
    for (const auto& e : app_->audio().captureLog()) {
        if (e.kind == audio::CallKind::Switch && e.name == group) {
            out.push_back(e.value);
        }
    }
    return out;
}

// Moves the clock on by a second before reading the log, so a caller in the middle of a timed
// sequence must allow for it. Requests logged earlier in the test also count.
bool MapSceneTest::requested(const std::string& scene) {
    // The meditation scenes' components are not registered here: the target is named either by
    // the loading scene that cannot open it or by the scene loader that refuses it.
    app_->harness().advance(1.0);
    return app_->harness().loggedSubstring("Scene \"" + scene + "\" cannot be opened") ||
           app_->harness().loggedSubstring("Cannot load scene \"" + scene + "\"");
}

bool MapSceneTest::saveFileExists() const {
    return fs::exists(engine::Platform::persistentDataPath() / "SavedData.json");
}

} // namespace map_test

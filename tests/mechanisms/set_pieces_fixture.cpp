/*
 * Builds the world in which a single set piece can be played without a window: a temporary content
 * folder, a sound bank and a scene, all generated in code. The Json helpers at the top assemble
 * objects that refer to each other by id, and testMap joins them into a scene with one canvas and
 * one map controller. SetUp must run before openMap, which loads the bank once, selects the
 * travel, writes the scene and runs its first frame. Progress set through playSteps or backFrom
 * lives in the GameManager singleton, and the query methods read either the scene objects or the
 * audio capture log.
 */
#include "set_pieces_fixture.hpp"

#include "audio/content_writer.hpp"
#include "content/dlc_manager.hpp"
#include "core/travels.hpp"
#include "engine/ui/presentation_types.hpp"
#include "map/map_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"
#include "tone_encoder.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace mechanisms_test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// These share one 0.3 s tone, so tests tell them apart by event name alone. Names are compared as
// exact strings, so the spelling must stay as it is, including Trace07 without a second
// underscore.
const char* const kShortSounds[] = {
    "Play_SFX_ULO_Selection_Excalibur_Icon_Open",
    "Play_SFX_ULO_Selection_Excalibur_Icon_Close",
    "Play_SFX_ULO_Excalibur_Activation_Magique",
    "Play_SFX_ULO_Pierre_Runique_01",
    "Play_SFX_ULO_Pierre_Runique_02",
    "Play_SFX_ULO_Pierre_Runique_03",
    "Play_SFX_ULO_Pierre_Runique_04",
    "Play_SFX_ULO_Pierre_Runique_05",
    "Play_SFX_ULO_Pierre_Runique_06",
    "Play_SFX_ULO_Pierre_Runique_07",
    "Play_SFX_ULO_Selection_Ours_Icon_Open",
    "Play_SFX_ULO_Selection_Ours_Icon_Close",
    "Play_SFX_ULO_Ours_Activation",
    "Play_SFX_ULO_Trace_01",
    "Play_SFX_ULO_Trace_02",
    "Play_SFX_ULO_Trace_03",
    "Play_SFX_ULO_Trace_04",
    "Play_SFX_ULO_Trace_05",
    "Play_SFX_ULO_Trace_06",
    "Play_SFX_ULO_Trace07",
    "Play_SFX_ULO_Respiration_Open_Fractal",
    "Play_SFX_ULO_Respiration_Close_Fractal",
    "Play_SFX_1MM_Selection_Ma_Meditation_Amazon",
    "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_In",
    "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out",
};
// Played for two seconds, so a touch can come while they still play.
const char* const kVoices[] = {"Play_Switch_VO_Voyage05_Lungs_Earth_Ready",
                               "Play_Switch_VO_Voyage05_Lungs_Earth_Not_Ready",
                               "Play_SFX_ULO_Respiration_Fractal_Unlock"};

// Anchors and pivot sit at the centre, so x and y are the offset of the object's centre from its
// parent's centre.
Json rect(float x, float y, float w, float h) {
    return {{"anchorMin", {0.5, 0.5}},
            {"anchorMax", {0.5, 0.5}},
            {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {x, y}},
            {"size", {w, h}}};
}

Json refTo(const std::string& id) {
    return {{"ref", id}};
}

Json image(const std::string& color = "#FFFFFF") {
    return {{"type", "Image"}, {"fields", {{"color", color}}}};
}

// Each pair is a target object's id and the operation to call on it; the list keeps the order of
// the pairs.
Json onClick(const std::vector<std::pair<std::string, std::string>>& calls) {
    Json list = Json::array();
    for (const auto& [target, operation] : calls) {
        list.push_back({{"target", target}, {"operation", operation}});
    }
    return {{"type", "Button"}, {"fields", {{"onClick", list}}}};
}

// The active key is written only for objects that start hidden.
Json uiObject(const std::string& id, const std::string& name, Json r, Json components, bool active = true) {
    Json o = {{"id", id}, {"name", name}, {"rect", std::move(r)}, {"components", std::move(components)}};
    if (!active) {
        o["active"] = false;
    }
    return o;
}

// The sword (travel 3) or the bear (travel 6): a button with its two pictures, and the circle of
// seven marks above it, which is its own hider's button.
Json circlePiece(bool sword, Json& mapFields) {
    const std::string mechanism = sword ? "ExcaliburMechanism" : "OursMechanism";
    Json marks = Json::array();
    Json markRefs = Json::array();
    Json iconRefs = Json::array();
    for (int k = 1; k <= 7; ++k) {
        // Mark 1 sits at a quarter turn, (0, 175), and each next one goes back a seventh of a
        // turn: mark 2 is at about (137, 109).
        const float a = static_cast<float>(1.5707963 - (k - 1) * 6.2831853 / 7);
        Json mark = uiObject("mark" + std::to_string(k), "Mark" + std::to_string(k),
                             rect(175 * std::cos(a), 175 * std::sin(a), 84, 84), {image()});
        mark["children"] = Json::array({uiObject("icon" + std::to_string(k), "Icon" + std::to_string(k),
                                                 rect(0, 0, 56, 56), {image("#000000A6")})});
        marks.push_back(mark);
        markRefs.push_back(refTo("mark" + std::to_string(k)));
        iconRefs.push_back(refTo("icon" + std::to_string(k)));
    }
    // The button targets the circle's own id, because the hider that handles OnBtnClicked is a
    // component of the same object.
    Json circle = uiObject("circle", "Circle", rect(0, 0, 460, 460),
                           {image("#FFFFFFB3"),
                            onClick({{"circle", "OnBtnClicked"}}),
                            {{"type", sword ? "RuneCircleHidder" : "OursCircleHidder"}}});
    circle["children"] = marks;
    // One tap makes two calls on the piece, first IsSelected and then the operation that shows or
    // hides the circle.
    Json button = uiObject("pieceButton", "PieceButton", rect(0, 0, 150, 180),
                           {image(), onClick({{"piece", "IsSelected"},
                                              {"piece", sword ? "showAndHideExcaliburWithExcaliburBtn"
                                                              : "showAndHideoursWithOursBtn"}})});
    button["children"] =
        Json::array({uiObject("locked", "Locked", rect(0, 0, 150, 180), {image()}),
                     uiObject("unlocked", "Unlocked", rect(0, 0, 150, 180), {image()}, false)});
    // The locked and unlocked titles differ in both lines, so a test can read the state from the
    // text.
    Json fields = {{"m_titleFirstLine", "Locked one"},
                   {"m_titleSecondLine", "Locked two"},
                   {"m_titleFirstLineExHolding", "Unlocked one"},
                   {"m_titleSecondLineExHolding", "Unlocked two"}};
    // Both mechanisms get the same four objects, under field names that differ between sword and
    // bear.
    fields[sword ? "m_runesCircle" : "m_oursCircle"] = refTo("circle");
    fields[sword ? "m_excaliburBtn" : "m_oursBtn"] = refTo("pieceButton");
    fields[sword ? "m_excaliburImage" : "m_ours_LockImage"] = refTo("locked");
    fields[sword ? "m_excaliburHoldingImage" : "m_ours_UnlockImage"] = refTo("unlocked");
    Json piece = uiObject("piece", "Piece", rect(0, 0, 0, 0), {{{"type", mechanism}, {"fields", fields}}});
    piece["children"] = Json::array({button, circle});
    // Marks, icons and colours go to the map controller and not to the mechanism, which is why
    // mapFields is passed by reference. They must be in it before testMap copies it into the
    // scene.
    mapFields["m_runes"] = markRefs;
    mapFields["m_iconsRunes"] = iconRefs;
    const char* colors[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF", "#808080"};
    for (int k = 1; k <= 7; ++k) {
        mapFields["m_rune" + std::to_string(k) + "Color"] = colors[k - 1];
    }
    return piece;
}

// Returns the lungs button and appends two more objects, the veil and the breathing circle, to
// canvasTail, so that testMap can place them after the button among the canvas's children.
Json lungsPiece(Json& canvasTail) {
    Json fields = {{"m_circleOne", refTo("ring")},
                   {"m_clickPanel", refTo("veil")},
                   {"m_button", refTo("lungs")},
                   {"m_firstBtnGraphicTarget", refTo("lungs")},
                   {"m_secondBtnGraphicTarget", refTo("breath")},
                   {"m_lungsEarthNotReadyPlayEvent", "Play_Switch_VO_Voyage05_Lungs_Earth_Not_Ready"},
                   {"m_lungsEarthNotReadyStopEvent", "Stop_Switch_VO_Voyage05_Lungs_Earth_Not_Ready"},
                   {"m_lungsEarthReadyPlayEvent", "Play_Switch_VO_Voyage05_Lungs_Earth_Ready"},
                   {"m_lungsEarthReadyStopEvent", "Stop_Switch_VO_Voyage05_Lungs_Earth_Ready"},
                   {"m_fractalUnlockPlayEvent", "Play_SFX_ULO_Respiration_Fractal_Unlock"},
                   {"m_fractalUnlockStopEvent", "Stop_SFX_ULO_Respiration_Fractal_Unlock"},
                   {"m_particlesFX", refTo("motes")},
                   {"m_breatheCircle", refTo("breath")}};
    // The button, its click target and the BreatheAnimation are all on this one object, so
    // m_button and m_firstBtnGraphicTarget both refer back to it.
    Json lungs = uiObject("lungs", "Lungs", rect(300, 400, 190, 190),
                          {image(),
                           onClick({{"lungs", "OnLungEarthClicked"}}),
                           {{"type", "BreatheAnimation"}, {"fields", fields}}});
    lungs["children"] = Json::array({uiObject("ring", "Ring", rect(0, 0, 270, 270), {image()}),
                                     uiObject("motes", "Motes", rect(0, 0, 190, 190), {image()}, false)});
    // As large as a 1080 by 1920 screen, so once shown it takes taps anywhere and passes them to
    // OnClickPanelClicked.
    Json veil = uiObject("veil", "Veil", rect(0, 0, 1080, 1920),
                         {image("#00000080"), onClick({{"lungs", "OnClickPanelClicked"}})}, false);
    canvasTail.push_back(veil);
    Json breath = uiObject("breath", "Breath", rect(0, 150, 200, 200), {image()}, false);
    // The circle comes after the veil and overlaps it; as a raycast target it would take the taps
    // meant for the veil. Index 0 is the image, its one component.
    breath["components"][0]["fields"]["raycastTarget"] = false;
    canvasTail.push_back(breath);
    return lungs;
}

std::string testMap(int travel) {
    Json mapFields = {{"m_titleFirstLine", refTo("title1")}, {"m_titleSecondLine", refTo("title2")}};
    Json canvas = Json::array();
    // The id doubles as the object's name, so tests can look the titles up as title1 and title2.
    for (const char* id : {"title1", "title2"}) {
        canvas.push_back(
            uiObject(id, id, rect(0, 850, 900, 80), {{{"type", "Text"}, {"fields", {{"text", ""}}}}}));
    }
    Json tail = Json::array();
    // Any travel other than 3 and 6 gets the lungs.
    if (travel == 3 || travel == 6) {
        canvas.push_back(circlePiece(travel == 3, mapFields));
    } else {
        canvas.push_back(lungsPiece(tail));
    }
    for (auto& o : tail) {
        canvas.push_back(o);
    }
    Json scene = {
        {"name", "SetPieceMap"},
        {"objects",
         Json::array({{{"id", "canvas"},
                       {"name", "Canvas"},
                       {"rect", Json::object()},
                       {"components", Json::array({{{"type", "Canvas"}}})},
                       {"children", canvas}},
                      {{"id", "map"},
                       {"name", "MapController"},
                       {"components", Json::array({{{"type", "MapScene"}, {"fields", mapFields}}})}}})}};
    return scene.dump(1);
}

// Encodes a 440 Hz sine of the given length as Ogg data in memory.
std::vector<std::uint8_t> media(double seconds) {
    return audio_demo::encodeOgg(audio_demo::sine(440, seconds, 0.1));
}

} // namespace

// The content folder comes first because the application's options point to it. The managers are
// singletons that outlive a test, so they are reset here as well as in TearDown. The network is
// reported unreachable before the DLC manager starts, and the log is cleared last so that a test
// sees just its own messages.
void SetPiecesTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-set-pieces");
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    map::registerMapTypes();
    mechanisms::registerMechanismsTypes();
    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    app_ = std::make_unique<test_support::HeadlessApp>(options, test_support::HeadlessApp::Reporting::None);
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    test_support::freshRecord();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    engine::Log::clear();
}

// The application goes before its content folder is deleted. The error code overload keeps a
// failed deletion from throwing out of the teardown.
void SetPiecesTest::TearDown() {
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    app_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    core::GameManager::ResetForTests();
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void SetPiecesTest::loadBank() {
    if (bankLoaded_) {
        return;
    }
    // Set before the work, so a load that fails is not tried again by a second openMap in the same
    // test.
    bankLoaded_ = true;
    audio::BankWriter bank;
    bank.sound("Short", "short.ogg", "effects").sound("Voice", "voice.ogg", "voice");
    // m_missingEvents is read here and at no later point, so a test must fill it before its first
    // openMap.
    auto known = [this](const std::string& event) {
        return std::find(m_missingEvents.begin(), m_missingEvents.end(), event) == m_missingEvents.end();
    };
    for (const char* event : kShortSounds) {
        if (known(event)) {
            bank.event(event, {{"play", "Short"}});
        }
    }
    for (const char* event : kVoices) {
        if (known(event)) {
            bank.event(event, {{"play", "Voice"}});
            // Cutting the first four letters turns Play_SFX_ULO_Respiration_Fractal_Unlock into
            // Stop_SFX_ULO_Respiration_Fractal_Unlock, the name lungsPiece wires in. Each name in
            // kVoices must therefore begin with Play.
            bank.event("Stop" + std::string(event).substr(4), {{"stop", "Voice", 0.1}});
        }
    }
    // The short sounds get no stop events in the loop above, so the two for the breathing cycle
    // are added by hand.
    bank.event("Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_In", {{"stop", "Short", 0.1}})
        .event("Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out", {{"stop", "Short", 0.1}})
        .switchGroup("Switch_Situation",
                     {"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois", "Etat_4iem_fois"});
    // The bank and both tones go into one package file, so the package has to be loaded before the
    // bank inside it can be found.
    audio::PackageWriter package;
    package.add("SetPieces.bnk", bank.text());
    package.add("short.ogg", media(0.3));
    package.add("voice.ogg", media(2));
    std::string error;
    ASSERT_TRUE(package.write(content_ / "SetPieces.pck", error)) << error;
    app_->audio().addBasePath(content_);
    ASSERT_TRUE(app_->audio().loadFilePackage("SetPieces.pck"));
    ASSERT_TRUE(app_->audio().loadBank("SetPieces.bnk"));
}

// The bank and the selected travel are in place before the scene loads, so its first frame can
// already use them. The scene file has one fixed name and is truncated, so opening another travel
// replaces the one before.
void SetPiecesTest::openMap(int travel) {
    loadBank();
    game().m_currentSelectedTravel = travel;
    game().m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before loadScene reads it.
    std::ofstream(content_ / "scenes" / "SetPieceMap.scene.json", std::ios::binary | std::ios::trunc)
        << testMap(travel);
    ASSERT_TRUE(app_->harness().loadScene("SetPieceMap"));
    app_->harness().frame();
    ASSERT_NE(map(), nullptr);
}

// Leaves the map by loading an empty scene. The GameManager is not reset, so progress is still
// there when a test opens the map again.
void SetPiecesTest::closeMap() {
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    ASSERT_TRUE(app_->harness().loadScene("Empty"));
    app_->harness().frame();
}

// Stops at seven steps whatever the count, and a count of 0 changes nothing. Since each pass
// overwrites the last meditation played, playSteps(3, 4) leaves step 3 as the last.
void SetPiecesTest::playSteps(int travel, int count) {
    for (int s = 0; s < count && s < 7; ++s) {
        game().SetTravelStepPlayCount(travel, s, 1);
        game().SetTravelStepState(travel, s, core::TravelStepState::E_AVAILABLE);
        game().SetWasShown(travel, s);
        game().setLasMeditationPlayed(travel, s);
    }
}

// Only sets state and opens nothing, so it belongs before openMap.
void SetPiecesTest::backFrom(int travel, int step) {
    game().m_currentSelectedStep = step;
    game().setLasMeditationPlayed(travel, step);
    game().m_backFromIngame = true;
}

// Throws on an unknown name, so a misspelt one ends the test with a message and not with a null
// reference. shown, color and alpha all pass through here.
engine::SceneObject& SetPiecesTest::object(const std::string& name) const {
    engine::SceneObject* o = app_->harness().find(name);
    if (!o) {
        throw std::runtime_error("no object " + name);
    }
    return *o;
}

// An object without a Graphic yields a default Color, which alpha then reads too.
engine::Color SetPiecesTest::color(const std::string& name) const {
    const auto* g = object(name).getComponent<engine::Graphic>();
    return g ? g->color() : engine::Color{};
}

float SetPiecesTest::alpha(const std::string& name) const {
    return color(name).a;
}

// Counts posts since the capture log was last cleared, whatever became of the sound afterwards.
int SetPiecesTest::posted(const std::string& event) const {
    int n = 0;
    for (const auto& e : app_->audio().captureLog()) {
        n += e.kind == audio::CallKind::Post && e.name == event ? 1 : 0;
    }
    return n;
}

// Returns the first match in the log, so after clearCapture it gives the first post since then.
double SetPiecesTest::postedAt(const std::string& event) const {
    for (const auto& e : app_->audio().captureLog()) {
        if (e.kind == audio::CallKind::Post && e.name == event) {
            return e.time;
        }
    }
    return -1;
}

// Repeated values are kept, so the result shows each switch call in log order.
std::vector<std::string> SetPiecesTest::switchStates(const std::string& group) const {
    std::vector<std::string> out;
    for (const auto& e : app_->audio().captureLog()) {
        if (e.kind == audio::CallKind::Switch && e.name == group) {
            out.push_back(e.value);
        }
    }
    return out;
}

// Counts stop calls of any name; it cannot tell which sound was stopped.
int SetPiecesTest::stops() const {
    int n = 0;
    for (const auto& e : app_->audio().captureLog()) {
        n += e.kind == audio::CallKind::Stop ? 1 : 0;
    }
    return n;
}

} // namespace mechanisms_test

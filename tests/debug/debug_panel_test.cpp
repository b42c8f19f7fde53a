/*
 * Tests the debug panel from the outside: which options it lists and under which headings, how
 * keys, taps and focus open, run and close it, and what happens when scenes or option containers
 * go away. The operations of a registered container become entries grouped by category. Each
 * option's button is an object named "Debug." followed by the operation's name, which is how the
 * tests find and tap it. Extra containers have their type added to the registry, are put on a
 * persistent object and are then handed to the panel. Frames are run where the panel needs time to
 * build or drop its objects.
 */
#include "debug_fixture.hpp"
#include "engine/ui/ui.hpp"

#include <SDL_keycode.h>
#include <gmock/gmock.h>

namespace debug_test {
namespace {

using services::debug_panel::DebugPanel;
using services::debug_panel::labelFromName;
using ::testing::ElementsAre;

// Covers three cases at once: an operation without a category, one with an argument, and one that
// joins the existing Utilities category. Two entries lead to Run, so the counter rises for either
// of them.
class SampleOptions : public engine::Component {
public:
    int runs = 0;
    void Run() { ++runs; }
    void Take(int) {}
    static void reflect(engine::TypeBuilder<SampleOptions>& t) {
        t.operation("NoCategory", &SampleOptions::Run)
            .operation("WithArgument", &SampleOptions::Take, "Utilities")
            .operation("SecondUtility", &SampleOptions::Run, "Utilities");
    }
};

// More options than the screen holds.
class ManyOptions : public engine::Component {
public:
    void Nothing() {}
    static void reflect(engine::TypeBuilder<ManyOptions>& t) {
        // The names run from Option1 to Option30, all in one category, so their buttons are
        // Debug.Option1 to Debug.Option30.
        for (int i = 1; i <= 30; ++i) {
            t.operation("Option" + std::to_string(i), &ManyOptions::Nothing, "Many");
        }
    }
};

// Its type is not added to the registry, which is the case that registerOptions answers with
// false.
class Unregistered : public engine::Component {};

std::vector<std::string> operationsOf(const services::debug_panel::PanelSection& s) {
    std::vector<std::string> out;
    for (const auto& e : s.entries) {
        out.push_back(e.operation);
    }
    return out;
}

// The world owns the object, so the reference is good only until the object is destroyed or the
// world is cleared.
engine::SceneObject& persistentObject(engine::World& world, const std::string& name) {
    auto& o = world.createObject(name);
    world.markPersistent(o);
    return o;
}

// The list's viewport holds the whole button.
bool inView(engine::SceneObject& button) {
    engine::Vec2 lo, hi, viewLo, viewHi;
    engine::rectGeometryOf(button).canvasBounds(lo, hi);
    // The viewport is taken to be the button's grandparent, so this holds only for buttons that
    // sit directly in the scrolled list. The caller picks those by their "Debug." prefix.
    engine::rectGeometryOf(*button.parent()->parent()).canvasBounds(viewLo, viewHi);
    // Only the vertical extent counts, as the list scrolls up and down. The half unit absorbs
    // rounding in the layout.
    return lo.y >= viewLo.y - 0.5f && hi.y <= viewHi.y + 0.5f;
}

TEST(DebugPanelLabels, NamesAreSplitIntoWords) {
    // The cases fix the splitting rules. A run of capitals stays together until the one that
    // begins a word, so OpenURLNow gives "Open URL Now". Digits stand apart, a leading m_ is
    // dropped, and one or more underscores become a single space. Letters keep their case and
    // spelling, hence "show Panel".
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {"SkipMeditation", "Skip Meditation"},
        {"ResetPlayedTravelToFirstPlayExecptFirst", "Reset Played Travel To First Play Execpt First"},
        {"FirstTravel", "First Travel"},
        {"OpenURLNow", "Open URL Now"},
        {"Step2Done", "Step 2 Done"},
        {"m_showPanel", "show Panel"},
        {"Reset_All__Now", "Reset All Now"},
        {"Utilities", "Utilities"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelFromName(c.name), c.label) << c.name;
    }
}

TEST_F(DebugTest, TheOptionsAreListedByCategoryInDeclarationOrder) {
    const auto sections = panel().sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].heading, "Utilities");
    EXPECT_THAT(operationsOf(sections[0]),
                ElementsAre("SkipSoundscapeMeditation", "SkipMeditation", "UnlockAllMeditations",
                            "ResetTravelSaveData", "ShowRatingMenu", "ClearLocalMailchimp", "TestShare"));
    EXPECT_EQ(sections[1].heading, "First Travel");
    EXPECT_THAT(operationsOf(sections[1]),
                ElementsAre("ResetPlayedTravelToFirstPlay", "ResetPlayedTravelToFirstPlayExecptFirst"));
    EXPECT_EQ(sections[0].entries[2].label, "Unlock All Meditations");
}

TEST_F(DebugTest, AnotherContainerJoinsItsCategoriesAndOperationsWithArgumentsAreLeftOut) {
    // The type has to be in the registry before the panel is given the component, otherwise the
    // registration is refused, as with the stray one below.
    engine::TypeRegistry::global().add<SampleOptions>("DebugTestSampleOptions");
    auto& sample = persistentObject(harness().world(), "Sample").addComponent<SampleOptions>();
    EXPECT_TRUE(panel().registerOptions(sample));
    EXPECT_TRUE(panel().registerOptions(sample)) << "a second registration changes nothing";
    auto& stray = persistentObject(harness().world(), "Stray").addComponent<Unregistered>();
    EXPECT_FALSE(panel().registerOptions(stray));

    const auto sections = panel().sections();
    // Two sections become three: SecondUtility goes to the end of Utilities, WithArgument is left
    // out although it names that category too, and NoCategory opens the General section.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(operationsOf(sections[0]).back(), "SecondUtility");
    EXPECT_EQ(sections[2].heading, "General");
    EXPECT_THAT(operationsOf(sections[2]), ElementsAre("NoCategory"));

    // The sample reference is dead after this call. The panel has to notice the loss by itself, as
    // nothing unregisters the container.
    harness().world().destroyImmediate(sample.object());
    EXPECT_EQ(panel().sections().size(), 2u) << "a destroyed container drops out";
}

TEST_F(DebugTest, WithoutEnablingThePanelIsAbsent) {
    // SetUp has already enabled the panel, so the disabled state has to be brought back before
    // start-up is run again.
    panel().resetForTesting();
    debug::DebugOptions::OnStartup();
    harness().frame();
    EXPECT_EQ(harness().find("DebugPanelKeys"), nullptr);
    harness().pressKey(SDLK_F12);
    harness().pressKey(SDLK_BACKQUOTE);
    EXPECT_FALSE(panel().isOpen());
    // A direct call must be refused as well, so the absence of the panel does not rest on the keys
    // alone.
    panel().Open();
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(harness().find(DebugPanel::kPanelObjectName), nullptr);
}

TEST_F(DebugTest, TheKeysOpenAndCloseIt) {
    harness().pressKey(SDLK_F12);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_NE(harness().world().find("Debug.TestShare"), nullptr);
    harness().pressKey(SDLK_F12);
    EXPECT_FALSE(panel().isOpen());
    harness().pressKey(SDLK_BACKQUOTE);
    EXPECT_TRUE(panel().isOpen());
    harness().pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(panel().isOpen());
    // The lookup waits for a frame, by which time the objects of the closed panel must be gone.
    harness().frame();
    EXPECT_EQ(harness().find("Debug.TestShare"), nullptr) << "closed, it is gone";
}

TEST_F(DebugTest, TheBackQuoteTypedInAFieldIsNotAToggle) {
    auto& canvas = harness().world().createObject("FieldCanvas");
    canvas.rect().isRect = true;
    canvas.addComponent<engine::Canvas>();
    auto& fieldObject = harness().world().createObject("Field", &canvas);
    fieldObject.rect().isRect = true;
    fieldObject.rect().sizeDelta = {600, 100};
    fieldObject.addComponent<engine::Image>();
    auto& textObject = harness().world().createObject("FieldText", &fieldObject);
    auto& field = fieldObject.addComponent<engine::InputField>();
    field.textComponent = engine::Handle<engine::Text>(textObject.addComponent<engine::Text>());
    harness().frame();
    engine::EventSystem::current().setFocus(&field);
    // With the field focused, the back quote is text to be typed. F12 produces no character, so it
    // still toggles the panel below.
    harness().pressKey(SDLK_BACKQUOTE);
    EXPECT_FALSE(panel().isOpen());
    harness().pressKey(SDLK_F12);
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(DebugTest, ATapRunsItsOptionAndClosesThePanel) {
    panel().Open();
    // The frame lets the new buttons be laid out before a tap has to hit one.
    harness().frame();
    ASSERT_TRUE(harness().tap("Debug.UnlockAllMeditations"));
    EXPECT_FALSE(panel().isOpen());
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 1), 1);
    EXPECT_EQ(game().GetTravelStepState(0, 6), core::TravelStepState::E_AVAILABLE);
    EXPECT_TRUE(harness().logged("Debug panel: Unlock All Meditations"));
}

TEST_F(DebugTest, TapsOnTheSheetStayAndTheVeilCloses) {
    panel().Open();
    harness().frame();
    // The title lies on the sheet, so this tap must stop there and not fall through to the veil,
    // which would close the panel.
    ASSERT_TRUE(harness().tap("DebugTitle"));
    EXPECT_TRUE(panel().isOpen());
    harness().tap(engine::Vec2{20, 20}); // a corner of the screen, outside the sheet
    EXPECT_FALSE(panel().isOpen());
    panel().Open();
    harness().frame();
    ASSERT_TRUE(harness().tap("DebugClose"));
    EXPECT_FALSE(panel().isOpen());
}

TEST_F(DebugTest, ItStaysOverASceneChangeAndIsMadeAgainWhenItsObjectsAreGone) {
    panel().Open();
    openGuided(0);
    openEmpty();
    EXPECT_TRUE(panel().isOpen());
    ASSERT_TRUE(harness().tap("Debug.ClearLocalMailchimp"));
    EXPECT_FALSE(panel().isOpen());

    harness().world().clearAll(); // the keys and the options go too
    // The options and the keys both have to be made again. Start-up comes before enabling here,
    // the reverse of the order in SetUp, and the panel must work either way.
    debug::DebugOptions::OnStartup();
    panel().enable();
    harness().pressKey(SDLK_F12);
    EXPECT_TRUE(panel().isOpen());
    EXPECT_NE(harness().world().find("Debug.SkipMeditation"), nullptr);
}

TEST_F(DebugTest, TheKeyboardReachesEveryButtonAndScrollsItIntoView) {
    engine::TypeRegistry::global().add<ManyOptions>("DebugTestManyOptions");
    auto& many = persistentObject(harness().world(), "Many").addComponent<ManyOptions>();
    panel().registerOptions(many);
    panel().Open();
    harness().frame();
    std::vector<std::string> reached;
    // Forty presses are exactly enough: nine built-in options, thirty extra ones and the close
    // button. Reaching the close button ends the walk early, so a skipped option shows as a
    // shorter list.
    for (int i = 0; i < 40; ++i) {
        harness().pressKey(SDLK_TAB);
        auto* focused = engine::EventSystem::current().focused();
        ASSERT_NE(focused, nullptr);
        const std::string name = focused->object().name();
        reached.push_back(name);
        if (name.starts_with("Debug.")) {
            EXPECT_TRUE(inView(focused->object())) << name;
        }
        if (name == "DebugClose") {
            break;
        }
    }
    ASSERT_EQ(reached.size(), 9u + 30u + 1u) << "every option, then the close button";
    EXPECT_EQ(reached.front(), "Debug.SkipSoundscapeMeditation");
    // Index 8 is the last of the nine built-in options, seven in Utilities and two in First
    // Travel. Index 38 is the last of the thirty that follow, since 9 + 30 - 1 = 38.
    EXPECT_EQ(reached[8], "Debug.ResetPlayedTravelToFirstPlayExecptFirst");
    EXPECT_EQ(reached[38], "Debug.Option30");
    // Enter runs the focused option; Shift+Tab goes back.
    engine::Input::keyDown(SDLK_LSHIFT);
    // Shift is held down around the press, so this Tab moves the focus from the close button back
    // to the last option.
    harness().pressKey(SDLK_TAB);
    engine::Input::keyUp(SDLK_LSHIFT);
    harness().frame();
    EXPECT_EQ(engine::EventSystem::current().focused()->object().name(), "Debug.Option30");
    harness().pressKey(SDLK_RETURN);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_TRUE(harness().logged("Debug panel: Option 30"));
}

TEST_F(DebugTest, AChangeAnnouncedWhileOpenShowsTheListAfresh) {
    panel().Open();
    harness().frame();
    engine::TypeRegistry::global().add<SampleOptions>("DebugTestSampleOptions");
    auto& sample = persistentObject(harness().world(), "Sample").addComponent<SampleOptions>();
    panel().registerOptions(sample);
    // Registering does not rebuild the open list on the spot, so the new button is missing until
    // frames have run.
    EXPECT_EQ(harness().world().find("Debug.SecondUtility"), nullptr);
    harness().frames(2);
    EXPECT_TRUE(panel().isOpen());
    EXPECT_NE(harness().world().find("Debug.SecondUtility"), nullptr);
    // The announced name belongs to no property, and the panel must still be usable after it. The
    // tap below then has to reach the live sample exactly once.
    options().OnPropertyChanged("Nothing");
    harness().frames(2);
    ASSERT_TRUE(harness().tap("Debug.SecondUtility"));
    EXPECT_EQ(sample.runs, 1);
}

} // namespace
} // namespace debug_test

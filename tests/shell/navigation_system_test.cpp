// The seven-page pager (arrows, dots, flips, what the pages' contents are told) and the frame row's
// subtitle.

#include "navigation_fixture.hpp"
#include "shell/navigation_system_btw_frame.hpp"
#include "shell/navigation_system_btw_panels.hpp"
#include "shell/pager_dot.hpp"
#include "shell/pager_page_content.hpp"
#include "shell/subtitle_selected_frame.hpp"

namespace shell_test {

namespace {

// Counts both calls instead of keeping a flag, so a test can tell a content told twice from one
// told once, whatever the page's active state is.
class CountingPage : public engine::Component, public shell::PagerPageContent {
public:
    int shown = 0;
    int hidden = 0;
    void Show() override { ++shown; }
    void Hide() override { ++hidden; }
};

// Answers the pager by calling back into it with its own title, so the title on screen shows which
// dot was asked. A dot titled "Page 3" gives the subtitle "Page 3 subtitle".
class TitleDot : public engine::Component, public shell::PagerDot {
public:
    std::string m_title;
    engine::Handle<shell::NavigationSystemBtwPanels> m_pager;
    void ShowNavigationSystemText() override {
        if (m_pager) {
            m_pager->ShowText(m_title, m_title + " subtitle");
        }
    }
    // The scene sets these two fields by the strings given here, so they must match the keys in
    // pagerScene(). CountingPage needs no such list because the scene sets none of its fields.
    static void reflect(engine::TypeBuilder<TitleDot>& t) {
        t.field("m_title", &TitleDot::m_title).field("m_pager", &TitleDot::m_pager);
    }
};

// Builds the scene as text. Pages and dots are made in one loop and listed in the same order, so
// entry i of "drawingsLibraryPanel" and entry i of "circle" belong together, which the checks on
// titles and dot colours rely on.
std::string pagerScene() {
    std::string pages, dots, pageRefs, dotRefs;
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        // Every page but the first starts active: the pager keeps only the page shown.
        pages += R"({"id": "page)" + n + R"(", "name": "Page)" + n + R"(", "rect": {},
            "children": [{"name": "Picture)" +
                 n + R"(", "components": [{"type": "CountingPage"}]}]},)";
        dots += R"({"id": "dot)" + n + R"(", "name": "Dot)" + n + R"(", "rect": {}, "components": [
            {"type": "Image"}, {"type": "TitleDot", "fields": {"m_title": "Page )" +
                n + R"(", "m_pager": {"ref": "pager"}}}]},)";
        // The separator goes before each entry but the first, since the closing bracket follows
        // the last one directly. The page and dot objects can end in a comma because the left
        // button comes after them in the same list.
        pageRefs += std::string(i ? ", " : "") + R"({"ref": "page)" + n + R"("})";
        dotRefs += std::string(i ? ", " : "") + R"({"ref": "dot)" + n + R"("})";
    }
    return R"({"name": "Pager", "objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [)" +
           pages + dots + R"(
        {"id": "left", "name": "Left", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "pager", "operation": "previousBtn"}]}}]},
        {"id": "right", "name": "Right", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "pager", "operation": "nextBtn"}]}}]},
        {"id": "title", "name": "Title", "rect": {}, "components": [{"type": "Text"}]},
        {"id": "subtitle", "name": "Subtitle", "rect": {}, "components": [{"type": "Text"}]},
        {"name": "Swipe", "components": [{"type": "SwipeDetection", "fields": {
          "minSwipeDist": 80, "maxSwipeTime": 0.3,
          "m_flipLeftEvent": [{"target": "pager", "operation": "FlipLeft"}],
          "m_flipRightEvent": [{"target": "pager", "operation": "FlipRight"}]}}]},
        {"name": "Pager", "components": [{"type": "NavigationSystemBtwPanels", "id": "pager", "fields": {
          "drawingsLibraryPanel": [)" +
           pageRefs + R"(],
          "leftBtn": {"ref": "left"}, "rightBtn": {"ref": "right"},
          "circle": [)" +
           dotRefs + R"(],
          "activeColor": "#FFFFFFFF", "disableColor": "#FFFFFF66",
          "m_title": {"ref": "title"}, "m_subtitle": {"ref": "subtitle"}}}]}]}]})";
}

class PagerTest : public NavigationTest {
protected:
    // Both test components must be registered before the scene that names them is loaded. The
    // frame then lets the pager start, so when a test body begins, the first page's Show is
    // already counted.
    void SetUp() override {
        NavigationTest::SetUp();
        engine::TypeRegistry::global().add<CountingPage>("CountingPage");
        engine::TypeRegistry::global().add<TitleDot>("TitleDot");
        load(pagerScene());
        harness().frame();
        pager = world().findComponent<shell::NavigationSystemBtwPanels>();
        ASSERT_NE(pager, nullptr);
    }
    // Looks up the picture below the page, not the page itself. The tests call this for inactive
    // pages too, so the look-up has to reach objects under an inactive parent.
    CountingPage& content(int page) {
        return *find("Picture" + std::to_string(page)).getComponent<CountingPage>();
    }
    bool active(const std::string& name) { return find(name).activeSelf(); }
    std::string text(const std::string& name) { return find(name).getComponent<engine::Text>()->text(); }
    engine::Color dotColor(int i) {
        return find("Dot" + std::to_string(i)).getComponent<engine::Image>()->color();
    }

    // Points into the harness's world and owns nothing; it must not be used after TearDown has
    // dropped the harness.
    shell::NavigationSystemBtwPanels* pager = nullptr;
};

} // namespace

TEST_F(PagerTest, StartsOnTheFirstPageAloneWithItsContentShownAndNoWayBack) {
    EXPECT_EQ(pager->m_currentPanel, 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(active("Page" + std::to_string(i)), i == 0) << i;
        // Pages 1 to 6 are switched off at the start without their contents ever having been told
        // to show.
        EXPECT_EQ(content(i).shown, i == 0 ? 1 : 0) << i;
    }
    EXPECT_FALSE(active("Left"));
    EXPECT_TRUE(active("Right"));
    EXPECT_EQ(text("Title"), "Page 0");
    EXPECT_EQ(text("Subtitle"), "Page 0 subtitle");

    // The swipe entry and the button's own operation are both tried, and neither may move below
    // page 0 or tell the first content to hide.
    pager->FlipLeft(); // a right-going swipe on the first page
    harness().frame();
    EXPECT_EQ(pager->m_currentPanel, 0);
    pager->previousBtn();
    EXPECT_EQ(pager->m_currentPanel, 0);
    EXPECT_EQ(content(0).hidden, 0);
}

TEST_F(PagerTest, TurningAPageTellsTheLeftPageEvenThoughItIsAlreadyInactive) {
    pager->FlipRight(); // presses the next button's click bindings
    harness().frame();
    EXPECT_EQ(pager->m_currentPanel, 1);
    EXPECT_FALSE(active("Page0"));
    EXPECT_TRUE(active("Page1"));
    // The left page is inactive by now, yet its content has counted one Hide: the pager has to
    // reach contents whose page is switched off.
    EXPECT_EQ(content(0).hidden, 1);
    EXPECT_EQ(content(1).shown, 1);
    EXPECT_TRUE(active("Left"));
    EXPECT_TRUE(active("Right"));
    EXPECT_EQ(text("Title"), "Page 1");
    EXPECT_EQ(dotColor(1), (engine::Color{1, 1, 1, 1}));
    // The disabled colour ends in hex 66, which is 102, and 102 / 255 = 0.4. The tolerance absorbs
    // rounding in the conversion.
    EXPECT_NEAR(dotColor(0).a, 0.4f, 1e-3f);

    pager->FlipLeft();
    harness().frame();
    EXPECT_EQ(pager->m_currentPanel, 0);
    EXPECT_EQ(content(1).hidden, 1);
    // One Show came from the start and one from the return to this page.
    EXPECT_EQ(content(0).shown, 2);
    EXPECT_FALSE(active("Left"));
}

TEST_F(PagerTest, TheLastPageHidesTheNextButtonAndGoesNoFurther) {
    // Ten flips for six possible turns: the first six reach page 6 and the other four have to be
    // refused.
    for (int i = 0; i < 10; ++i) {
        pager->FlipRight();
        harness().frame();
    }
    EXPECT_EQ(pager->m_currentPanel, 6);
    EXPECT_FALSE(active("Right"));
    EXPECT_TRUE(active("Left"));
    // Calls the operation directly, past the hidden button, so the pager itself must hold the
    // upper bound.
    pager->nextBtn();
    EXPECT_EQ(pager->m_currentPanel, 6);
    EXPECT_EQ(content(6).shown, 1);
    EXPECT_EQ(content(6).hidden, 0);
    // Each page left behind was shown once and hidden once; a refused flip that still told the
    // contents would raise these counts.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(content(i).shown, 1) << i;
        EXPECT_EQ(content(i).hidden, 1) << i;
        EXPECT_NEAR(dotColor(i).a, 0.4f, 1e-3f) << i;
    }
    EXPECT_EQ(text("Subtitle"), "Page 6 subtitle");
}

TEST_F(PagerTest, SwipesBoundInTheSceneTurnThePages) {
    // Plays one level stroke over several frames: down at x = 300, a move to the halfway point,
    // and release at the full distance. For dx = -100 that is 300, 250, 200. The two frames after
    // the release give the swipe time to reach the pager.
    auto stroke = [&](float dx) {
        harness().touchDown({300, 500});
        harness().frame();
        harness().touchMove({300 + dx / 2, 500});
        harness().frame();
        harness().touchUp({300 + dx, 500});
        harness().frames(2);
    };
    stroke(-100); // leftwards: the next page
    EXPECT_EQ(pager->m_currentPanel, 1);
    stroke(-70); // shorter than this scene's least distance
    EXPECT_EQ(pager->m_currentPanel, 1);
    stroke(100);
    stroke(100); // on the first page: the previous button is hidden, nothing happens
    EXPECT_EQ(pager->m_currentPanel, 0);
}

// Frame0 names its own text besides the row, while Frame1 names the row alone. That difference
// decides which texts change when a frame is chosen.
TEST_F(NavigationTest, TheFirstFramesSubtitleShowsAtStartAndASelectedFramesAfter) {
    load(R"({"name": "Frames", "objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"id": "row", "name": "RowSubtitle", "rect": {}, "components": [{"type": "Text"}]},
        {"id": "own", "name": "OwnSubtitle", "rect": {}, "components": [{"type": "Text"}]},
        {"id": "f0", "name": "Frame0", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "s0", "operation": "ShowSubtitle"}]}},
          {"type": "SubtitleSelectedFrame", "id": "s0", "fields": {"m_subtitle": "Dunes at dawn",
            "m_navigationSystem": {"ref": "nav"}, "m_subtitleText": {"ref": "own"}}}]},
        {"id": "f1", "name": "Frame1", "rect": {}, "components": [{"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "s1", "operation": "ShowSubtitle"}]}},
          {"type": "SubtitleSelectedFrame", "id": "s1", "fields": {"m_subtitle": "The river",
            "m_navigationSystem": {"ref": "nav"}}}]},
        {"name": "Nav", "components": [{"type": "NavigationSystemBtwFrame", "id": "nav", "fields": {
          "m_subtitle": {"ref": "row"}, "frameButton": [{"ref": "f0"}, {"ref": "f1"}]}}]}]}]})");
    harness().frame();
    // Nothing has been clicked yet, so both texts come from the row choosing its first frame at
    // start.
    EXPECT_EQ(find("RowSubtitle").getComponent<engine::Text>()->text(), "Dunes at dawn");
    EXPECT_EQ(find("OwnSubtitle").getComponent<engine::Text>()->text(), "Dunes at dawn");

    // The click runs its bindings at once, so the row's text is checked without another frame.
    find("Frame1").getComponent<engine::Button>()->Click();
    EXPECT_EQ(find("RowSubtitle").getComponent<engine::Text>()->text(), "The river");
    EXPECT_EQ(find("OwnSubtitle").getComponent<engine::Text>()->text(), "Dunes at dawn"); // not its text
}

// Covers two set-ups: "frameButton" left out altogether, and a list whose first entry is null.
TEST_F(NavigationTest, AFrameRowWithoutButtonsOrWithAMissingFirstStartsQuietly) {
    load(R"({"name": "Frames", "objects": [
      {"name": "Empty", "components": [{"type": "NavigationSystemBtwFrame"}]},
      {"name": "Missing", "components": [{"type": "NavigationSystemBtwFrame", "fields": {"frameButton": [null]}}]}]})");
    harness().frames(2);
    // Getting here is the whole check: both rows have started and run two frames without stopping
    // the test.
    SUCCEED();
}

} // namespace shell_test

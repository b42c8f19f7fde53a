#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"
#include "services/rating/rating_prompt.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace services_test {
namespace {

using namespace services::rating;
using std::chrono::hours;

constexpr const char* kStore = "https://play.google.com/store/apps/details?id=com.ulo.meditation";

struct RatingPromptTest : ::testing::Test {
    RatingPromptTest() {
        engine::registerPresentationTypes();
        resetPlatform();
        prompt().resetForTesting();
        prompt().setClock([this] { return now; });
        prompt().setStorePage(kStore);
    }
    ~RatingPromptTest() override {
        prompt().resetForTesting();
        engine::Platform::reset();
    }
    // Forgets the opened addresses; the record stays in the test's data folder.
    void resetPlatform() {
        engine::Platform::reset();
        engine::Platform::setPersistentDataPath(h.dataFolder());
        engine::Platform::setDesktopAvailable(false);
    }

    static RatingPrompt& prompt() { return RatingPrompt::Instance(); }
    void days(double d) {
        now += std::chrono::duration_cast<std::chrono::system_clock::duration>(hours(24) * d);
    }
    // Presses a button of the shown panel as its click would.
    void press(const char* name) {
        auto* o = h.find(name);
        ASSERT_NE(o, nullptr) << name;
        o->getComponent<engine::Button>()->Click();
        h.frame();
    }
    nlohmann::json file() const {
        const auto text = engine::readWholeFile(h.dataFolder() / RatingPrompt::kFileName);
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
    std::size_t showings() const { return file().value("shownAt", std::vector<std::int64_t>{}).size(); }

    engine::testing::Harness h{{.contentFolder = ULO_ASSETS_DIR}};
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1'800'000'000);
};

TEST_F(RatingPromptTest, AChanceShowsAtMostThreeTimesAYearWithTimeBetweenAndNotAtTheFirstChance) {
    // day: whether a chance shows the prompt ("Later" closes it each time)
    const struct {
        double day;
        bool shown;
    } timeline[] = {
        {0, false},   // the very first chance: the person has only just arrived
        {1, false},   // still too early
        {2.5, true},  // 1st
        {3, false},   // shown recently
        {20, true},   // 2nd
        {40, true},   // 3rd
        {100, false}, // three this year
        {367, false}, // a year after the 1st is not yet up
        {368, true},  // the 1st no longer counts
    };
    double at = 0;
    for (const auto& step : timeline) {
        days(step.day - at);
        at = step.day;
        prompt().GiveChance();
        h.frame();
        EXPECT_EQ(prompt().isShowing(), step.shown) << "day " << step.day;
        if (prompt().isShowing()) {
            EXPECT_NE(h.find("RatingQuestion"), nullptr);
            press("LaterButton");
            EXPECT_FALSE(prompt().isShowing());
        }
    }
    EXPECT_EQ(file()["answer"], "none");
    EXPECT_EQ(showings(), 3u); // the ones of the last year; older ones are dropped from the file
}

TEST_F(RatingPromptTest, EitherAnswerEndsItForGoodAndCallsTheNeverRemindAction) {
    for (const char* button : {"RateButton", "NoThanksButton"}) {
        SCOPED_TRACE(button);
        std::filesystem::remove(h.dataFolder() / RatingPrompt::kFileName);
        prompt().resetForTesting();
        prompt().setClock([this] { return now; });
        prompt().setStorePage(kStore);
        resetPlatform();
        int never = 0, later = 0;
        prompt().Show([&] { ++never; }, [&] { ++later; }); // asked for: no wait for a first chance
        ASSERT_TRUE(prompt().isShowing());
        press(button);
        EXPECT_FALSE(prompt().isShowing());
        EXPECT_EQ(never, 1);
        EXPECT_EQ(later, 0);
        const bool rated = std::string(button) == "RateButton";
        EXPECT_EQ(file()["answer"], rated ? "rated" : "declined");
        EXPECT_EQ(engine::Platform::openedURLs(),
                  rated ? std::vector<std::string>{kStore} : std::vector<std::string>{});

        // Never again, in this run or the next (the record is read back from its file).
        days(400);
        prompt().Show({}, {});
        prompt().GiveChance();
        prompt().resetForTesting();
        prompt().setClock([this] { return now; });
        prompt().setStorePage(kStore);
        prompt().GiveChance();
        prompt().GiveChance();
        EXPECT_FALSE(prompt().isShowing());
    }
}

TEST_F(RatingPromptTest, LaterCallsTheReviewLaterActionAndShowNowIgnoresTheRules) {
    int never = 0, later = 0;
    prompt().Show([&] { ++never; }, [&] { ++later; });
    press("LaterButton");
    EXPECT_EQ(later, 1);
    EXPECT_EQ(never, 0);
    EXPECT_EQ(file()["answer"], "none");

    prompt().Show([&] { ++never; }, [&] { ++later; }); // just shown: refused
    EXPECT_FALSE(prompt().isShowing());
    prompt().ShowNow(); // the debug panel's way
    EXPECT_TRUE(prompt().isShowing());
    prompt().ShowNow(); // one panel at a time
    EXPECT_EQ(h.world().findComponents<RatingPromptPanel>(true).size(), 1u);
    press("LaterButton");
    EXPECT_EQ(later, 1); // the debug showing carries no actions
    EXPECT_EQ(showings(), 1u);
}

TEST_F(RatingPromptTest, WithoutAStorePageItStaysAway) {
    prompt().setStorePage("");
    prompt().Show({}, {});
    EXPECT_FALSE(prompt().isShowing());
    prompt().setStorePage("file:///etc/passwd");
    EXPECT_TRUE(prompt().storePage().empty());
    EXPECT_TRUE(h.logged("The store page must be a web address; the rating prompt stays away"));
}

TEST_F(RatingPromptTest, AnUnreadableFileIsReportedAndTheRecordStartsAfresh) {
    ASSERT_TRUE(engine::writeFileAtomically(h.dataFolder() / RatingPrompt::kFileName, "{\"answer\": 3"));
    EXPECT_EQ(prompt().record().answer, RatingRecord::Answer::None);
    EXPECT_TRUE(h.loggedSubstring("cannot be read (not a JSON object); it starts afresh"));
    prompt().Show({}, {});
    EXPECT_TRUE(prompt().isShowing());
    EXPECT_EQ(showings(), 1u); // written whole again
    const auto leftovers = std::distance(std::filesystem::directory_iterator(h.dataFolder()),
                                         std::filesystem::directory_iterator());
    EXPECT_LE(leftovers, 2); // the record (and the debug log), no temporary beside them
}

TEST_F(RatingPromptTest, ThePanelGoesWithItsSceneAndTakesItsActionsWithIt) {
    int never = 0, later = 0;
    prompt().Show([&] { ++never; }, [&] { ++later; });
    ASSERT_TRUE(prompt().isShowing());
    h.world().clearScene(); // the map is left while the panel is up
    h.frame();
    EXPECT_FALSE(prompt().isShowing());
    EXPECT_EQ(prompt().panel(), nullptr);
    prompt().Rate();
    prompt().Later();
    EXPECT_EQ(never + later, 0);
    EXPECT_TRUE(engine::Platform::openedURLs().empty());

    days(30);
    prompt().Show({}, [&] { ++later; }); // a later scene can show it again
    ASSERT_TRUE(prompt().isShowing());
    press("LaterButton");
    EXPECT_EQ(later, 1);
}

} // namespace
} // namespace services_test

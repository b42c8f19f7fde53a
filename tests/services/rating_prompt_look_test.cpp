// The rating prompt as a person sees it, over the home picture, at the phone's two common sizes:
// its texts fit their places, nothing overlaps, touches reach its buttons and nothing beneath it.
// The pictures are written beside the test for people to look at.

#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"
#include "services/rating/rating_prompt.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <memory>

namespace services_test {
namespace {

using namespace services::rating;

struct Box {
    engine::Vec2 lo, hi;
    bool inside(const Box& o) const {
        return lo.x >= o.lo.x && lo.y >= o.lo.y && hi.x <= o.hi.x && hi.y <= o.hi.y;
    }
    bool overlaps(const Box& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

Box boxOf(const engine::SceneObject& o) {
    Box b;
    engine::rectGeometryOf(o).canvasBounds(b.lo, b.hi);
    return b;
}

struct Counter : engine::Component {
    int clicks = 0;
    void Clicked() { ++clicks; }
};

struct PromptOverHome {
    PromptOverHome(int width, int height) : h({.contentFolder = ULO_BUILT_CONTENT_DIR}) {
        engine::registerPresentationTypes();
        display = std::make_unique<engine::Display>(h.app(),
                                                    engine::DisplayConfig{.width = width, .height = height});
        auto& canvas = h.world().createObject("HomeCanvas");
        canvas.rect().isRect = true;
        canvas.addComponent<engine::Canvas>();
        auto& picture = h.world().createObject("HomePicture", &canvas);
        picture.rect().isRect = true;
        picture.rect().anchorMin = {0, 0};
        picture.rect().anchorMax = {1, 1};
        auto& image = picture.addComponent<engine::Image>();
        image.sprite.path = "pictures/home_background.png";
        image.setColor({1, 1, 1, 1});
        auto& button = picture.addComponent<engine::Button>();
        counter = &picture.addComponent<Counter>();
        button.onClick.addListener([c = counter](const engine::Value&) { c->Clicked(); });

        prompt().resetForTesting();
        prompt().setStorePage("https://play.google.com/store/apps/details?id=com.ulo.meditation");
        prompt().ShowNow();
        h.advance(0.5);
    }
    ~PromptOverHome() {
        prompt().resetForTesting();
        h.world().clearAll();
        display.reset();
    }
    static RatingPrompt& prompt() { return RatingPrompt::Instance(); }
    engine::SceneObject& named(const char* name) {
        auto* o = h.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    engine::testing::Harness h;
    std::unique_ptr<engine::Display> display;
    Counter* counter = nullptr;
};

class RatingPromptLook : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RatingPromptLook, TextsFitNothingOverlapsAndTouchesReachOnlyThePrompt) {
    const auto [width, height] = GetParam();
    const auto w = static_cast<float>(width), hgt = static_cast<float>(height);
    PromptOverHome scene(width, height);
    ASSERT_TRUE(scene.prompt().isShowing());
    const auto shot = scene.display->capture();
    ASSERT_TRUE(shot);
    const auto file = std::filesystem::path(ULO_SHOTS_DIR) /
                      ("rating_prompt_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_TRUE(shot->savePNG(file)) << file;

    const Box panel = boxOf(scene.named("RatingPanel"));
    const char* parts[] = {"RatingEmblem", "RatingQuestion", "RatingInvitation",
                           "RateButton",   "LaterButton",    "NoThanksButton"};
    for (const char* a : parts) {
        if (std::string(a) != "RatingEmblem") { // the emblem sits on the panel's edge
            EXPECT_TRUE(boxOf(scene.named(a)).inside(panel)) << a;
        }
        for (const char* b : parts) {
            if (a < b) {
                EXPECT_FALSE(boxOf(scene.named(a)).overlaps(boxOf(scene.named(b)))) << a << " / " << b;
            }
        }
    }
    for (auto* text : scene.named("RatingPanel").getComponentsInChildren<engine::Text>()) {
        const auto room = engine::rectGeometryOf(text->object()).size();
        EXPECT_GT(text->renderedSize().x, 0) << text->text();
        EXPECT_LE(text->renderedSize().x, room.x + 0.5f) << text->text();
        EXPECT_LE(text->renderedSize().y, room.y + 0.5f) << text->text();
        // At the smaller size a line of the body is still at least 20 window pixels high.
        EXPECT_GE(text->fontSize * w / 1080.0f, 20.0f) << text->text();
    }

    // The keyboard goes round the prompt's three buttons only.
    const auto focusedButton = [] {
        auto* c = engine::EventSystem::current().focused();
        return c ? c->objectName() : std::string();
    };
    for (const char* expected : {"RateButton", "LaterButton", "NoThanksButton", "RateButton"}) {
        scene.h.pressKey(SDLK_TAB);
        EXPECT_EQ(focusedButton(), expected);
    }

    // The veil takes a touch beside the panel; the home beneath does not hear it.
    scene.h.tap(engine::Vec2{w * 0.5f, hgt * 0.04f});
    EXPECT_EQ(scene.counter->clicks, 0);
    EXPECT_TRUE(scene.prompt().isShowing());
    ASSERT_TRUE(scene.h.tap("LaterButton"));
    scene.h.frame();
    EXPECT_FALSE(scene.prompt().isShowing());
    scene.h.tap(engine::Vec2{w * 0.5f, hgt * 0.04f});
    EXPECT_EQ(scene.counter->clicks, 1);
}

// The sizes' names, for the test names: "540x960", "1080x1920".
std::string sizeName(const ::testing::TestParamInfo<std::pair<int, int>>& size) {
    return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, RatingPromptLook,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}), sizeName);

} // namespace
} // namespace services_test

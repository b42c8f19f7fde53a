/*
 * Drives the interface through a Scene and its harness, then checks what comes out: rectangles,
 * screenshot pixels, tints, field text and clicks counted through bindings. Layout is given in
 * canvas units of a 1080 by 1920 reference, while touches and screenshots use window pixels with y
 * pointing up, so a 540 by 960 window halves every canvas length on screen. Touches, keys and
 * typing go in through the harness or Input, and frames are stepped between them so that the
 * widgets see each state before the next one arrives. ClickCounter receives events by operation
 * name, as a scene file would address it, and the last test runs the same path from JSON.
 */
#include "presentation_fixture.hpp"

#include <SDL_keycode.h>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
using presentation_test::pixelAt;
using presentation_test::Scene;

namespace {

// Counts clicks through a binding, as scene files bind buttons.
class ClickCounter : public Component {
public:
    int clicks = 0;
    // Starts outside the slider's 0 to 1 range, so a report that never came cannot pass for a real
    // value.
    float lastValue = -1;
    std::string lastText;
    void Clicked() { ++clicks; }
    void ValueChanged(float v) { lastValue = v; }
    void TextEdited(const std::string& t) { lastText = t; }
    // The strings are what bind() and the JSON scene look up, so renaming one breaks those lookups
    // without any compile error.
    static void reflect(TypeBuilder<ClickCounter>& t) {
        t.operation("Clicked", &ClickCounter::Clicked)
            .operation("ValueChanged", &ClickCounter::ValueChanged)
            .operation("TextEdited", &ClickCounter::TextEdited);
    }
};

// Registers the type on each call and looks the operation up by its reflected name, so a test
// needs no setup before binding. The handle points at a counter living in the scene's world.
EventBinding bind(ClickCounter& c, const char* op) {
    const TypeInfo& info = TypeRegistry::global().add<ClickCounter>("ClickCounter");
    // With the last two members left as {} and false, the operation is given the event's own
    // value: the slider test reads 0.6 back in lastValue, and the field test reads the finished
    // text in lastText.
    return {Handle<Component>(c), info.findOperation(op), {}, false};
}

// A rectangle's size is added to the span between its anchors, and its pivot point is put at the
// anchor point plus the position. Expected corners are in canvas units, measured from the bottom
// left of the 1080 by 1920 canvas.
TEST(Layout, AnchorsPivotSizeAndStretchPlaceRectangles) {
    Scene s(540, 960); // half the reference: the canvas scale is 0.5
    auto& canvas = s.canvas();
    EXPECT_FLOAT_EQ(canvas.getComponent<Canvas>()->scaleFactor(), 0.5f);
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 expectLo, expectHi;
    };
    // Second row: the anchor is the top left corner (0, 1920), so the pivot lands at (20, 1890);
    // being the rectangle's own top left, it leaves the box from (20, 1840) to (120, 1890). Last
    // row: the anchors span 1080, less 40 gives a width of 1040, centred on 540 and so running
    // from 20 to 1060.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910}, {640, 1010}},
        {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 1840}, {120, 1890}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920}},  // stretched overlay
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 80}, {20, 10}, {1060, 90}}, // bottom bar
    };
    for (const Case& c : cases) {
        auto& o = s.rect(canvas, "R", c.position, c.size);
        o.rect().anchorMin = c.anchorMin;
        o.rect().anchorMax = c.anchorMax;
        o.rect().pivot = c.pivot;
        // The geometry is asked for right after the anchors change, with no frame stepped in
        // between, so it has to be worked out from the current values.
        const auto g = rectGeometryOf(o);
        Vec2 lo, hi;
        g.canvasBounds(lo, hi);
        EXPECT_NEAR(lo.x, c.expectLo.x, 1e-3);
        EXPECT_NEAR(lo.y, c.expectLo.y, 1e-3);
        EXPECT_NEAR(hi.x, c.expectHi.x, 1e-3);
        EXPECT_NEAR(hi.y, c.expectHi.y, 1e-3);
    }
}

// The window would allow a scale of 800/1080, about 0.74, by width but only 960/1920 = 0.5 by
// height. The smaller one keeps the whole reference visible, and the canvas widens to 800/0.5 =
// 1600 units.
TEST(Layout, AWiderWindowKeepsTheReferenceInsideAndStretchesOverlays) {
    Scene s(800, 960);
    auto& overlay = s.rect(s.canvas(), "Overlay", {0, 0}, {0, 0});
    overlay.rect().anchorMin = {0, 0};
    overlay.rect().anchorMax = {1, 1};
    overlay.addComponent<Image>().setColor({0, 0, 0, 0.8f});
    const auto g = rectGeometryOf(overlay);
    EXPECT_NEAR(g.size().x, 1600, 1e-2);
    EXPECT_NEAR(g.size().y, 1920, 1e-2);
    s.harness.frame();
    auto shot = s.shot();
    // The two points sit in opposite corners of the 800 by 960 window, so a veil only as wide as
    // the 1080 unit reference (540 pixels) would leave at least one of them uncovered.
    EXPECT_EQ(pixelAt(*shot, {2, 2}).r, pixelAt(*shot, {797, 957}).r) << "the veil covers the whole window";
}

// Scale applies before rotation: 200 by 100 becomes 400 by 100, and a quarter turn makes that 100
// wide and 400 tall. The centre stays at x = 540 because the turn is about the pivot.
TEST(Layout, RotationAndScaleTurnAboutThePivot) {
    Scene s(540, 960);
    auto& o = s.rect(s.canvas(), "Turned", {0, 0}, {200, 100});
    o.transform().localEulerAngles.z = 90;
    o.transform().localScale = {2, 1, 1};
    Vec2 lo, hi;
    rectGeometryOf(o).canvasBounds(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 100, 1e-2);
    EXPECT_NEAR(hi.y - lo.y, 400, 1e-2);
    EXPECT_NEAR((lo.x + hi.x) / 2, 540, 1e-2);
}

TEST(Widgets, ImagesAndTextsDrawInHierarchyOrderWithAlpha) {
    Scene s(540, 960);
    auto& back = s.rect(s.canvas(), "Back", {0, 0}, {600, 600});
    back.addComponent<Image>().setColor({0, 0, 1, 1});
    auto& front = s.rect(back, "Front", {0, 0}, {200, 200});
    auto& img = front.addComponent<Image>();
    img.setColor({1, 0, 0, 1});
    // The label spans 300 to 500 units below the centre and the blue square ends at 300, so the
    // white letters cannot touch the sampled pixels.
    auto& label = s.rect(s.canvas(), "Label", {0, -400}, {900, 200});
    auto& text = label.addComponent<Text>();
    text.setText("Breathe in");
    text.fontSize = 80;
    text.setColor({1, 1, 1, 1});
    const Vec2 centre = s.centreOf(front);
    auto shot = s.shot();
    EXPECT_EQ(pixelAt(*shot, centre), (Color32{255, 0, 0, 255}));
    // Front is 200 units wide, which is 50 pixels either side of its centre, and Back reaches 150.
    // A point 100 pixels to the right is therefore on Back alone.
    EXPECT_EQ(pixelAt(*shot, centre + Vec2{100, 0}), (Color32{0, 0, 255, 255}));
    // The bounds are in canvas units: the words must have real width, yet fit the label's 900.
    EXPECT_GT(text.renderedSize().x, 200);
    EXPECT_LT(text.renderedSize().x, 900);

    img.setColor({1, 0, 0, 0.5f});
    shot = s.shot();
    const auto mixed = pixelAt(*shot, centre);
    // Half red over opaque blue gives about 255 * 0.5 in each channel; the margin of 3 allows for
    // rounding in the blend.
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_NEAR(mixed.b, 127, 3);
}

// The software renderer overflowed on one pair of triangles over a full-screen picture; drawn in
// tiles, every part of the picture lands where it belongs.
TEST(Widgets, AFullScreenPictureDrawsWholeInTheSoftwareRenderer) {
    Scene s(540, 960);
    auto picture = Texture::create(1080, 1920, {40, 90, 160, 255});
    auto pixels = picture->editPixels();
    // Rows are stored from the top down, four bytes to a pixel, so the first half of the bytes is
    // the upper half of the picture. The fourth byte is left alone and keeps the alpha of 255 from
    // the fill.
    for (std::size_t i = 0; i < pixels.size() / 2; i += 4) { // the top half
        pixels[i] = 230;
        pixels[i + 1] = 200;
        pixels[i + 2] = 120;
    }
    auto& full = s.rect(s.canvas(), "Full", {0, 0}, {0, 0});
    full.rect().anchorMin = {0, 0};
    full.rect().anchorMax = {1, 1};
    full.addComponent<Image>().setTexture(picture);
    s.harness.frame();
    auto shot = s.shot();
    EXPECT_EQ(pixelAt(*shot, {270, 900}), (Color32{230, 200, 120, 255})); // near the top
    EXPECT_EQ(pixelAt(*shot, {270, 60}), (Color32{40, 90, 160, 255}));    // near the bottom
    // Points near two opposite corners catch a picture that is right in the middle but cut short
    // or shifted at its edges.
    EXPECT_EQ(pixelAt(*shot, {5, 5}), (Color32{40, 90, 160, 255}));
    EXPECT_EQ(pixelAt(*shot, {534, 954}), (Color32{230, 200, 120, 255}));
}

TEST(Widgets, AWidePictureDrawnPixelForPixelKeepsEveryColumnAtAFractionalPlace) {
    // Wider than a tile, with an odd width so that even tiles would part inside a texel; every
    // column is told apart by its colour.
    constexpr int kWide = 371;
    Scene s(540, 960);
    auto picture = Texture::create(kWide, 4, {0, 0, 0, 255});
    auto pixels = picture->editPixels();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < kWide; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kWide + static_cast<std::size_t>(x)) * 4;
            // There are more than 256 columns, so red alone would repeat. Column 300 is stored as
            // red 44 and green 1, and is read back below as 44 + 256 * 1 = 300.
            pixels[at] = static_cast<std::uint8_t>(x & 255);
            pixels[at + 1] = static_cast<std::uint8_t>(x >> 8);
            // A constant blue marks the strip's pixels, so the scan below can tell them from the
            // background.
            pixels[at + 2] = 77;
        }
    }
    s.canvas();
    s.harness.frame();
    const float scale = s.canvas().getComponent<Canvas>()->scaleFactor();
    for (const float fraction : {0.0f, 0.3f, 0.5f, 0.7f}) {
        // Dividing by the scale turns pixels into canvas units: at 0.5 the strip is 742 units
        // wide, which is 371 pixels, one for each texel. An offset of 0.3 pixels likewise becomes
        // 0.6 units.
        auto& strip = s.rect(s.canvas(), "Strip", {fraction / scale, 0}, {kWide / scale, 4 / scale});
        strip.addComponent<Image>().setTexture(picture);
        s.harness.frame();
        auto shot = s.shot();
        // The strip is four pixels tall and centred, so the middle row of the screenshot crosses
        // it at every offset tried.
        const int row = shot->height() / 2;
        std::vector<int> columns;
        for (int x = 0; x < shot->width(); ++x) {
            const Color32 p = shot->pixel(x, row);
            if (p.b == 77) {
                columns.push_back(p.r + 256 * p.g);
            }
        }
        // The count comes first: it catches dropped or doubled columns, and it keeps the indexing
        // in the loop below within bounds.
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(kWide)) << "at +" << fraction << " px";
        for (int x = 0; x < kWide; ++x) {
            ASSERT_EQ(columns[static_cast<std::size_t>(x)], x) << "at +" << fraction << " px";
        }
        // The strip is removed and a frame stepped before the next offset, otherwise the old
        // columns would still be in the picture and be counted too.
        s.harness.world().destroy(strip);
        s.harness.frame();
    }
}

TEST(Widgets, AFamilyTheContentLacksIsDrawnInTheDefaultAndReportedOnce) {
    Scene s(540, 960);
    // Emptying the log first means the count below covers only what this test causes.
    Log::clear();
    Text* texts[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto& label =
            s.rect(s.canvas(), i ? "Second" : "First", {0, static_cast<float>(i) * 200.0f}, {900, 200});
        texts[i] = &label.addComponent<Text>();
        texts[i]->setText("Breathe out");
        texts[i]->font = "Papyrus Display";
        texts[i]->setColor({1, 1, 1, 1});
    }
    s.shot();
    for (Text* t : texts) {
        EXPECT_GT(t->renderedSize().x, 100) << "drawn in the default family";
    }
    const auto folder = (std::filesystem::path(ULO_BUILT_CONTENT_DIR) / "fonts").string();
    // Two texts ask for the same missing family, yet exactly one line may appear. The match is on
    // the full message, including the folder, so a change of wording has to be made here as well.
    EXPECT_EQ(Log::count("Font family \"Papyrus Display\" is not in " + folder + "; drawn in \"Sans\""), 1u);
    EXPECT_TRUE(Fonts::resolves("Serif Italic"));
    EXPECT_FALSE(Fonts::resolves("Papyrus Display"));
    EXPECT_FALSE(Fonts::resolves("../fonts/Quicksand-Bold.ttf")) << "paths stay inside the content";
}

// Both fades run on one object, each on its own component and to its own alpha. Advancing 0.6 s
// passes the 0.5 s duration, so the exact comparison shows that a finished tween rests on its
// target and not near it.
TEST(Widgets, FadeTweensWorkOnPicturesAndTexts) {
    Scene s;
    auto& o = s.rect(s.canvas(), "Fader", {0, 0}, {100, 100});
    auto& img = o.addComponent<Image>();
    auto& text = o.addComponent<Text>();
    tween::fade(img, 0, 0.5f);
    tween::fade(text, 0.25f, 0.5f);
    s.harness.advance(0.6);
    EXPECT_FLOAT_EQ(img.color().a, 0);
    EXPECT_FLOAT_EQ(text.color().a, 0.25f);
}

TEST(Events, AClickReachesTheTopmostButtonOnlyAndTintsWhilePressed) {
    Scene s(540, 960);
    // The counter sits outside the canvas, since a binding needs only a handle to a component and
    // not a place in the interface.
    auto& counter = s.harness.world().createObject("Counter").addComponent<ClickCounter>();
    auto& below = s.rect(s.canvas(), "Below", {0, 0}, {400, 400});
    below.addComponent<Image>();
    below.addComponent<Button>().onClick.addBinding(bind(counter, "Clicked"));
    auto& above = s.rect(s.canvas(), "Above", {0, 0}, {200, 200});
    auto& aboveImage = above.addComponent<Image>();
    auto& aboveButton = above.addComponent<Button>();
    int aboveClicks = 0;
    aboveButton.onClick.addListener([&](const Value&) { ++aboveClicks; });

    const Vec2 centre = s.centreOf(above);
    s.harness.touchDown(centre);
    // The tint moves over several frames, so it is given ten before being read, both after the
    // press and after the release.
    s.harness.frames(10);
    EXPECT_TRUE(aboveButton.isPressed());
    EXPECT_LT(aboveImage.tint().r, 0.9f);
    s.harness.touchUp(centre);
    s.harness.frames(10);
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(counter.clicks, 0) << "the button below is covered";
    EXPECT_NEAR(aboveImage.tint().r, 1, 1e-3);

    // In pixels the upper button reaches 50 from the centre and the lower one 100, so 80 to the
    // right touches only the lower.
    s.harness.tap(s.centreOf(below) + Vec2{80, 0}); // outside the upper button
    EXPECT_EQ(counter.clicks, 1);

    // Released somewhere else: no click. Not interactable: no click, and the look says so.
    s.harness.touchDown(centre);
    s.harness.frame();
    // 300 pixels up is beyond both buttons, so the release lands on neither.
    s.harness.touchMove(centre + Vec2{0, 300});
    s.harness.frame();
    s.harness.touchUp(centre + Vec2{0, 300});
    s.harness.frame();
    aboveButton.interactable = false;
    s.harness.tap(centre);
    s.harness.frames(10);
    // Still the single click from the start: this one count covers both the release outside and
    // the tap on the disabled button.
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_LT(aboveImage.tint().a, 0.6f);
    EXPECT_EQ(counter.clicks, 1) << "a disabled button still covers what is under it";
}

// The button tints the image on its own object until told otherwise. On a swap the old graphic
// must get its full tint back, or it would stay faded with nothing left to restore it.
TEST(Events, ASwappedTargetGraphicTakesTheTint) {
    Scene s;
    auto& o = s.rect(s.canvas(), "B", {0, 0}, {200, 200});
    auto& first = o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    auto& other = s.rect(o, "Icon", {0, 0}, {50, 50}).addComponent<Image>();
    b.interactable = false;
    s.harness.frames(10);
    EXPECT_LT(first.tint().a, 0.6f);
    b.setTargetGraphic(&other);
    s.harness.frames(10);
    EXPECT_FLOAT_EQ(first.tint().a, 1);
    EXPECT_LT(other.tint().a, 0.6f);
}

TEST(Events, SlidersFollowTheFingerAndReportChangesOnce) {
    Scene s(540, 960);
    auto& counter = s.harness.world().createObject("Counter").addComponent<ClickCounter>();
    auto& track = s.rect(s.canvas(), "Slider", {0, 0}, {800, 60});
    track.addComponent<Image>();
    auto& fill = s.rect(track, "Fill", {0, 0}, {0, 0});
    // The fill starts with both anchors at the left edge; the slider then moves anchorMax.x to its
    // value, so at 1 the fill spans the whole track. The handle's anchors follow the value in the
    // same way.
    fill.rect().anchorMin = {0, 0};
    fill.rect().anchorMax = {0, 1};
    auto& handle = s.rect(track, "Handle", {0, 0}, {60, 60});
    auto& slider = track.addComponent<Slider>();
    slider.fillRect = Handle<SceneObject>(fill);
    slider.handleRect = Handle<SceneObject>(handle);
    slider.onValueChanged.addBinding(bind(counter, "ValueChanged"));
    slider.setValueWithoutNotify(0.75f);
    int changes = 0;
    slider.onValueChanged.addListener([&](const Value&) { ++changes; });

    // The track is 800 units wide and centred on 540, so its ends are at 140 and 940. Positions
    // along it are then mixed in pixels, where the touches are given.
    const Vec2 left = s.toScreen({140, 960}), right = s.toScreen({940, 960});
    s.harness.touchDown(lerp(left, right, 0.25f));
    s.harness.frame();
    EXPECT_NEAR(slider.value(), 0.25f, 0.01f);
    s.harness.touchMove(lerp(left, right, 0.6f));
    s.harness.frame();
    EXPECT_NEAR(slider.value(), 0.6f, 0.01f);
    EXPECT_NEAR(counter.lastValue, 0.6f, 0.01f);
    // Dragging 200 pixels past the end must hold the value at 1, and the slider keeps following
    // the finger although it has left the track.
    s.harness.touchMove(right + Vec2{200, 0});
    s.harness.frame();
    EXPECT_FLOAT_EQ(slider.value(), 1);
    s.harness.touchUp(right + Vec2{200, 0});
    s.harness.frame();
    EXPECT_FLOAT_EQ(handle.rect().anchorMin.x, 1);
    EXPECT_FLOAT_EQ(fill.rect().anchorMax.x, 1);
    // The number of reports during the drag is not fixed here, so only the difference from this
    // point on is checked.
    const int before = changes;
    slider.setValue(1); // the same value: nothing to report
    slider.setValue(7); // clamped to the same value
    EXPECT_EQ(changes, before);
    slider.setValue(0.5f);
    EXPECT_EQ(changes, before + 1);
}

TEST(Events, InputFieldsTakeFocusTypingAndBackspace) {
    Scene s(540, 960);
    auto& counter = s.harness.world().createObject("Counter").addComponent<ClickCounter>();
    auto& box = s.rect(s.canvas(), "Email", {0, 0}, {800, 120});
    auto& background = box.addComponent<Image>();
    auto& textObject = s.rect(box, "Text", {0, 0}, {760, 100});
    auto& text = textObject.addComponent<Text>();
    auto& holderObject = s.rect(box, "Placeholder", {0, 0}, {760, 100});
    auto& holder = holderObject.addComponent<Text>();
    holder.setText("your@address");
    auto& field = box.addComponent<InputField>();
    field.textComponent = Handle<Text>(text);
    field.placeholder = Handle<Graphic>(holder);
    field.targetGraphic = Handle<Graphic>(background);
    field.characterLimit = 8;
    field.onEndEdit.addBinding(bind(counter, "TextEdited"));

    s.harness.frame();
    EXPECT_TRUE(holder.enabled());
    for (char c : std::string("zen@")) {
        Input::typeText(c); // typing without focus goes nowhere
    }
    // This frame passes with nothing focused, so the stray characters are spent before the tap
    // below gives the field its focus.
    s.harness.frame();
    EXPECT_EQ(field.text(), "");

    s.harness.tap(s.centreOf(box));
    EXPECT_TRUE(field.isFocused());
    // Ten code points are typed against a limit of eight, so the last two are dropped. The
    // accented letter takes two bytes in UTF-8, making the result nine bytes long: a limit counted
    // in bytes would have lost the final o.
    for (std::int32_t c :
         std::initializer_list<std::int32_t>{'z', 'e', 'n', 0xE9, '@', 'u', 'l', 'o', '.', 'x'}) {
        Input::typeText(c);
    }
    s.harness.frame();
    EXPECT_EQ(field.text(), "zen\xC3\xA9@ulo") << "the limit counts characters";
    EXPECT_EQ(text.text(), field.text());
    EXPECT_FALSE(holder.enabled());
    s.harness.pressKey(SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), "zen\xC3\xA9@ul");
    // Return ends the editing, and that is when onEndEdit hands the text to the counter.
    s.harness.pressKey(SDLK_RETURN);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(counter.lastText, "zen\xC3\xA9@ul");

    field.setBackgroundColor({1, 0.8f, 0.8f, 1});
    EXPECT_EQ(background.color(), (Color{1, 0.8f, 0.8f, 1}));
    s.harness.tap(s.centreOf(box));
    EXPECT_TRUE(field.isFocused());
    // The box covers x from 140 to 940 and y from 900 to 1020 in canvas units, so (100, 100) is
    // well clear of it.
    s.harness.tap(s.toScreen({100, 100})); // a press elsewhere ends the editing
    EXPECT_FALSE(field.isFocused());
}

// A field of the gallery's kind: background, text and placeholder.
InputField& addField(Scene& s, const char* name, Vec2 position) {
    auto& box = s.rect(s.canvas(), name, position, {800, 120});
    auto& background = box.addComponent<Image>();
    // The text is 40 units narrower and 20 lower than its box, which leaves a margin of 20 at the
    // sides and 10 above and below.
    auto& text = s.rect(box, "Text", {0, 0}, {760, 100}).addComponent<Text>();
    auto& field = box.addComponent<InputField>();
    field.textComponent = Handle<Text>(text);
    field.targetGraphic = Handle<Graphic>(background);
    return field;
}

// Feeds the keyboard in the order a hand would: modifiers down, the key as often as asked,
// modifiers up, then one more frame so the result can be checked at once. It keeps a reference, so
// the scene must outlive it.
struct Keys {
    engine::testing::Harness& h;
    // Presses a key with modifiers held, `times` times.
    void press(std::int32_t key, std::initializer_list<std::int32_t> held = {}, int times = 1) {
        for (auto k : held) {
            Input::keyDown(k);
        }
        for (int i = 0; i < times; ++i) {
            h.pressKey(key);
        }
        for (auto k : held) {
            Input::keyUp(k);
        }
        h.frame();
    }
    void type(const std::string& text) {
        for (char c : text) {
            // Each byte is sent as one character, so this suits plain ASCII only; accented letters
            // are passed to Input::typeText as code points instead. The cast keeps a byte above
            // 127 from turning into a negative number.
            Input::typeText(static_cast<unsigned char>(c));
        }
        h.frame();
    }
};

TEST(Events, AFieldIsEditedAtItsCaretWithSelectionAndTheClipboard) {
    Scene s(540, 960);
    auto& field = addField(s, "Name", {0, 0});
    Keys keys{s.harness};
    s.harness.tap(s.centreOf(field.object()));
    ASSERT_TRUE(field.isFocused());
    keys.type("hello world");
    // Five steps back from the end of the 11 characters puts the caret at 6, just before "world".
    keys.press(SDLK_LEFT, {}, 5);
    keys.type("big ");
    EXPECT_EQ(field.text(), "hello big world") << "typed at the caret";
    keys.press(SDLK_HOME);
    keys.press(SDLK_DELETE);
    EXPECT_EQ(field.text(), "ello big world");
    keys.press(SDLK_END);
    keys.press(SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), "ello big worl");

    keys.press(SDLK_LEFT, {SDLK_LSHIFT}, 4);
    EXPECT_EQ(field.selectedText(), "worl");
    keys.press(SDLK_c, {SDLK_LCTRL});
    EXPECT_EQ(Platform::clipboardText(), "worl");
    keys.press(SDLK_x, {SDLK_LCTRL});
    EXPECT_EQ(field.text(), "ello big ");
    // The first paste leaves the caret behind the inserted text, so the second one follows it
    // directly.
    keys.press(SDLK_v, {SDLK_LCTRL}, 2);
    EXPECT_EQ(field.text(), "ello big worlworl");
    // Both pasted copies form one word starting at 9, so Ctrl+Left jumps there from the end.
    // Selecting two characters then covers 9 to 11, and plain Left drops back to 9.
    keys.press(SDLK_LEFT, {SDLK_LCTRL});
    keys.press(SDLK_RIGHT, {SDLK_LSHIFT}, 2);
    EXPECT_EQ(field.selectedText(), "wo") << "a word back, then two characters selected";
    keys.press(SDLK_LEFT);
    EXPECT_EQ(field.caret(), 9u) << "Left without Shift goes to the selection's start";
    EXPECT_EQ(field.selectedText(), "");

    Platform::setClipboardText("line one\nline\ttwo");
    keys.press(SDLK_a, {SDLK_LCTRL});
    keys.press(SDLK_v, {SDLK_LCTRL});
    EXPECT_EQ(field.text(), "line one line two") << "pasted on one line, replacing the selection";
    keys.press(SDLK_a, {SDLK_LCTRL});
    // Typing over the full selection replaces it with three characters of two, one and two bytes.
    // Left then steps over the last one, and Backspace takes the plain t between the accented
    // pair.
    for (std::int32_t c : {0xE9, 0x74, 0xE9}) {
        Input::typeText(c);
    }
    s.harness.frame();
    keys.press(SDLK_LEFT);
    keys.press(SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), "\xC3\xA9\xC3\xA9") << "whole characters go";

    // Two characters are there already, so only "ab" of the six fits, and it goes in at the caret
    // between them.
    field.characterLimit = 4;
    Platform::setClipboardText("abcdef");
    keys.press(SDLK_v, {SDLK_LCTRL});
    // The literal is split because a and b are hexadecimal digits and would otherwise be read as
    // part of the escape before them.
    EXPECT_EQ(field.text(), "\xC3\xA9"
                            "ab"
                            "\xC3\xA9")
        << "a paste fills up to the limit";
}

TEST(Events, APressPutsTheCaretWhereItLandsAndADragSelects) {
    Scene s(540, 960);
    auto& field = addField(s, "Name", {0, 0});
    field.setText("calm waters");
    s.harness.tap(s.centreOf(field.object()));
    ASSERT_TRUE(field.isFocused());
    Text& text = *field.textComponent;
    const Vec2 centre = s.centreOf(text.object());
    // Half the drawn width, times the scale. Both ends are taken one pixel inside the letters, so
    // the presses land on the text itself and not on the margin around it.
    const float half = text.renderedSize().x * 0.5f * 0.5f; // canvas units to pixels at scale 0.5
    const Vec2 start = centre - Vec2{half - 1, 0}, end = centre + Vec2{half - 1, 0};
    s.harness.tap(start);
    EXPECT_EQ(field.caret(), 0u);
    s.harness.touchDown(end);
    s.harness.frame();
    // The press alone already moves the caret, before any drag; this becomes the fixed end of the
    // selection that the drag stretches back to the start.
    EXPECT_EQ(field.caret(), field.text().size());
    s.harness.touchMove(centre);
    s.harness.frame();
    s.harness.touchMove(start);
    s.harness.frame();
    s.harness.touchUp(start);
    s.harness.frame();
    EXPECT_EQ(field.selectedText(), "calm waters") << "dragged from the end to the start";
    EXPECT_TRUE(field.isFocused());
}

TEST(Events, TabMovesTheFocusThroughFieldsAndButtonsAndEnterPresses) {
    Scene s(540, 960);
    auto& counter = s.harness.world().createObject("Counter").addComponent<ClickCounter>();
    auto& first = addField(s, "First", {0, 300});
    auto& second = addField(s, "Second", {0, 100});
    auto& buttonObject = s.rect(s.canvas(), "Go", {0, -100}, {400, 120});
    buttonObject.addComponent<Image>();
    auto& button = buttonObject.addComponent<Button>();
    button.onClick.addBinding(bind(counter, "Clicked"));
    Keys keys{s.harness};
    s.harness.tap(s.centreOf(first.object()));
    ASSERT_TRUE(first.isFocused());
    keys.press(SDLK_TAB);
    EXPECT_TRUE(second.isFocused());
    EXPECT_FALSE(first.isFocused());
    keys.press(SDLK_TAB);
    EXPECT_TRUE(button.hasFocus());
    EXPECT_FALSE(second.isFocused());
    keys.press(SDLK_RETURN);
    EXPECT_EQ(counter.clicks, 1) << "Enter presses the focused button";
    keys.press(SDLK_SPACE);
    EXPECT_EQ(counter.clicks, 2);
    keys.press(SDLK_TAB);
    EXPECT_TRUE(first.isFocused()) << "round to the first again";
    keys.press(SDLK_TAB, {SDLK_LSHIFT});
    EXPECT_TRUE(button.hasFocus()) << "Shift+Tab goes back";
    button.interactable = false;
    // Two Tabs arrive at the second field, so the next one has only the disabled button before the
    // wrap to the first.
    keys.press(SDLK_TAB);
    keys.press(SDLK_TAB);
    EXPECT_TRUE(second.isFocused());
    keys.press(SDLK_TAB);
    EXPECT_TRUE(first.isFocused()) << "a button that cannot be pressed is passed over";
}

TEST(Events, ADialogKeepsTheKeyboardInsideItWhileItIsUp) {
    Scene s(540, 960);
    auto& counter = s.harness.world().createObject("Counter").addComponent<ClickCounter>();
    // Every button made here reports to the one counter, so an unchanged count shows that none of
    // them was pressed.
    const auto addButton = [&](SceneObject& parent, const char* name, Vec2 at) -> Button& {
        auto& o = s.rect(parent, name, at, {300, 100});
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick.addBinding(bind(counter, "Clicked"));
        return b;
    };
    // It lies above the dialog's 600 unit square and is not covered by it, so what keeps the keys
    // away is the FocusScope and not an overlap.
    auto& beneath = addButton(s.canvas(), "Beneath", {0, 600});
    auto& dialog = s.rect(s.canvas(), "Dialog", {0, 0}, {600, 600});
    dialog.addComponent<FocusScope>();
    auto& yes = addButton(dialog, "Yes", {0, 100});
    auto& no = addButton(dialog, "No", {0, -100});
    Keys keys{s.harness};
    s.harness.frame();
    // Focus is set directly because Tab would not leave the dialog; Enter must then do nothing
    // although this button still holds the focus.
    EventSystem::current().setFocus(&beneath); // held from before the dialog came
    keys.press(SDLK_RETURN);
    EXPECT_EQ(counter.clicks, 0) << "nothing beneath the dialog is pressed";
    keys.press(SDLK_TAB);
    EXPECT_TRUE(yes.hasFocus());
    keys.press(SDLK_TAB);
    EXPECT_TRUE(no.hasFocus());
    keys.press(SDLK_TAB);
    EXPECT_TRUE(yes.hasFocus()) << "round inside the dialog";
    keys.press(SDLK_RETURN);
    EXPECT_EQ(counter.clicks, 1);
    dialog.setActive(false);
    keys.press(SDLK_TAB);
    EXPECT_TRUE(beneath.hasFocus()) << "the whole interface again once it is gone";
}

TEST(Events, AScrollingListTakesDragsFromItsButtonsAndSpringsBack) {
    Scene s(540, 960);
    auto& view = s.rect(s.canvas(), "List", {0, 0}, {600, 800});
    view.addComponent<Image>().setColor({0.9f, 0.9f, 0.9f, 1});
    auto& list = view.addComponent<ScrollRect>();
    auto& content = s.rect(view, "Content", {0, 0}, {0, 2000});
    // Hung from the top edge and stretched to the view's width, with the pivot at the top, so
    // anchoredPosition.y is 0 at rest and grows as the list scrolls down. With 2000 units of
    // content in a view of 800, there are 1200 to scroll.
    content.rect().anchorMin = {0, 1};
    content.rect().anchorMax = {1, 1};
    content.rect().pivot = {0.5f, 1};
    list.content = Handle<SceneObject>(content);
    auto& item = s.rect(content, "Item", {0, -300}, {500, 200});
    item.rect().anchorMin = item.rect().anchorMax = {0.5f, 1};
    item.addComponent<Image>();
    int clicks = 0;
    item.addComponent<Button>().onClick.addListener([&](const Value&) { ++clicks; });

    const Vec2 start = s.centreOf(item);
    s.harness.touchDown(start);
    s.harness.frame();
    // The finger moves in small steps with a frame after each, so the list sees a drag growing out
    // of the press on the button and can take it over.
    for (int i = 1; i <= 10; ++i) {
        s.harness.touchMove(start + Vec2{0, 20.0f * static_cast<float>(i)});
        s.harness.frame();
    }
    s.harness.touchUp(start + Vec2{0, 200});
    s.harness.frame();
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    // 200 pixels are 400 canvas units. Asking for more than 300 leaves room for the distance that
    // goes by before a press counts as a drag; 300 of 1200 would be a position of 0.25.
    EXPECT_GT(content.rect().anchoredPosition.y, 300);
    EXPECT_GT(list.verticalPosition(), 0.2f);

    // Pulled past the top, it comes back to rest at the top.
    list.setVerticalPosition(0);
    const Vec2 p = s.centreOf(item);
    s.harness.touchDown(p);
    s.harness.frame();
    for (int i = 1; i <= 10; ++i) {
        s.harness.touchMove(p - Vec2{0, 30.0f * static_cast<float>(i)});
        s.harness.frame();
    }
    // Checked while the finger is still down: the content follows past its end, and the spring
    // back begins only after the release.
    EXPECT_LT(content.rect().anchoredPosition.y, 0);
    s.harness.touchUp(p - Vec2{0, 300});
    s.harness.advance(2);
    EXPECT_NEAR(content.rect().anchoredPosition.y, 0, 0.5f);

    // Children outside the viewport neither draw nor take presses.
    auto& hidden = s.rect(content, "Hidden", {0, -1900}, {500, 100});
    hidden.rect().anchorMin = hidden.rect().anchorMax = {0.5f, 1};
    hidden.addComponent<Image>();
    int hiddenClicks = 0;
    hidden.addComponent<Button>().onClick.addListener([&](const Value&) { ++hiddenClicks; });
    s.harness.tap(s.centreOf(hidden));
    EXPECT_EQ(hiddenClicks, 0);
}

TEST(SceneFiles, WidgetsLoadWithTheirFieldsAndBindings) {
    const auto folder = engine::testing::makeTempFolder("ulo-ui-scene");
    std::filesystem::create_directories(folder / "scenes");
    {
        std::ofstream f(folder / "scenes" / "Widgets.scene.json");
        f << R"({"name": "Widgets", "objects": [
            {"id": "counter", "name": "Counter", "components": [{"type": "ClickCounter"}]},
            {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
                {"id": "play", "name": "Play", "rect": {"size": [300, 120]},
                 "components": [{"type": "Image", "fields": {"sprite": "builtin/rounded", "type": 1,
                                                              "color": "#587F79"}},
                                {"type": "Button", "fields": {"onClick": [{"target": "counter", "operation": "Clicked"}]}}],
                 "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                               "components": [{"type": "Text", "fields": {"text": "Play", "fontSize": 56,
                                                                          "font": "Sans Light", "raycastTarget": false}}]}]}
            ]}]})";
    }
    Scene s(540, 960, {.contentFolder = folder});
    // The type has to be registered before loading, because the JSON names it only by this string.
    TypeRegistry::global().add<ClickCounter>("ClickCounter");
    // A failed load stops the test here, before the lookups below are dereferenced.
    ASSERT_TRUE(s.harness.loadScene("Widgets"));
    auto* counter = s.harness.find("Counter")->getComponent<ClickCounter>();
    // The tap goes through the binding that the file describes: the target is found by the id
    // "counter" and the operation by its reflected name.
    s.harness.tap(s.centreOf(*s.harness.find("Play")));
    EXPECT_EQ(counter->clicks, 1);
    std::filesystem::remove_all(folder);
}

} // namespace

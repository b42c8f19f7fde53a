/*
 * Builds the debug panel out of scene objects at run time and keeps its list scrolled to the
 * focused button. make() measures the list first, since the sheet, the viewport and the scrolling
 * content are sized from that height, then places headings and buttons with a running y that has
 * to add up the same way. A button's click hands its container and operation back to DebugPanel,
 * while its entry in rows_ remembers where it lies. update() lets DebugPanel rebuild first, and
 * only then looks for a change of focus and scrolls by those rows.
 */
#include "debug_panel_view.hpp"

#include "engine/scene_object.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace services::debug_panel {

namespace {

// Reference canvas units (1080 x 1920).
constexpr float kSheetWidth = 960;
constexpr float kSheetMargin = 120; // above and below the sheet at most
constexpr float kHeaderHeight = 200;
constexpr float kFooterHeight = 44;
constexpr float kListInset = 44; // left and right of the list
constexpr float kHeadingHeight = 72;
constexpr float kSectionGap = 28;
constexpr float kButtonHeight = 112;
constexpr float kButtonGap = 18;
constexpr float kReferenceHeight = 1920;

constexpr engine::Color kVeil{0.035f, 0.05f, 0.06f, 0.64f};
constexpr engine::Color kSheet{0.114f, 0.149f, 0.161f, 0.98f};
constexpr engine::Color kButton{0.235f, 0.298f, 0.322f, 1};
constexpr engine::Color kTitle{0.953f, 0.941f, 0.91f, 1};
constexpr engine::Color kLabel{0.93f, 0.937f, 0.918f, 1};
constexpr engine::Color kHeading{0.62f, 0.77f, 0.71f, 1};
constexpr engine::Color kHint{0.62f, 0.67f, 0.68f, 1};

// Over the sheet: a press there stays there, so it does not reach the veil and close the panel.
class SheetCatch : public engine::Component, public engine::PointerHandler {};

// The veil around the sheet: a tap on it closes the panel.
class VeilTap : public engine::Component, public engine::PointerHandler {
public:
    void onPointerClick(const engine::PointerEvent&) override { DebugPanel::Instance().Close(); }
};

engine::SceneObject& rectObject(engine::World& world, const std::string& name, engine::SceneObject& parent,
                                engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                                engine::Vec2 position, engine::Vec2 size) {
    auto& o = world.createObject(name, &parent);
    auto& r = o.rect();
    r.isRect = true;
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

// A child filling its parent, less an inset on the left and right.
engine::SceneObject& fill(engine::World& world, const std::string& name, engine::SceneObject& parent,
                          float inset = 0) {
    // With the anchors on the parent's corners, the size is a difference from the parent's: an
    // inset of 32 makes the child 64 narrower and leaves the height equal.
    return rectObject(world, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, 0});
}

engine::Text& text(engine::SceneObject& o, const std::string& value, const char* font, float size,
                   engine::Color color, engine::TextAnchor alignment) {
    auto& t = o.addComponent<engine::Text>();
    t.setText(value);
    t.font = font;
    t.fontSize = size;
    t.alignment = alignment;
    t.setColor(color);
    // Keeps text out of pointer hits, so that a press on a caption goes to the button behind it.
    t.setRaycastTarget(false);
    return t;
}

engine::Image& rounded(engine::SceneObject& o, engine::Color color, float cornerScale) {
    auto& image = o.addComponent<engine::Image>();
    image.sprite = engine::AssetRef{"builtin/rounded"};
    image.type = engine::ImageType::Sliced;
    image.sliceBorder = 24;
    image.borderScale = cornerScale;
    image.setColor(color);
    return image;
}

// A button with its label; the image is drawn a little darker than its colour until it has the
// keyboard focus, so the focus shows as a lighter button (with the engine's ring around it).
engine::Button& button(engine::World& world, engine::SceneObject& o, const std::string& label,
                       float labelSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleLeft) {
    rounded(o, kButton, 1);
    auto& b = o.addComponent<engine::Button>();
    b.normalColor = {0.78f, 0.78f, 0.78f, 1};
    b.focusedColor = {1, 1, 1, 1};
    b.pressedColor = {0.6f, 0.6f, 0.6f, 1};
    // The inset of 32 leaves a list button of 872 units a caption 808 wide; longer labels wrap.
    auto& caption = fill(world, "Label", o, 32);
    text(caption, label, "Sans", labelSize, kLabel, alignment).wrap = true;
    return b;
}

} // namespace

engine::SceneObject& DebugPanelView::make(engine::World& world, const std::vector<PanelSection>& sections) {
    auto& canvasObject = world.createObject("DebugPanelCanvas");
    world.markPersistent(canvasObject);
    canvasObject.rect().isRect = true;
    canvasObject.addComponent<engine::Canvas>().sortingOrder = DebugPanel::kCanvasSortingOrder;
    // Added before the list is built, because the loop below files each button in the view's
    // rows_.
    auto& view = canvasObject.addComponent<DebugPanelView>();

    auto& root = fill(world, DebugPanel::kPanelObjectName, canvasObject);
    auto& veil = root.addComponent<engine::Image>();
    veil.setColor(kVeil);
    root.addComponent<VeilTap>();
    root.addComponent<engine::FocusScope>();

    // The list's height, then the sheet around it (never taller than the screen allows).
    float contentHeight = 0;
    // Two sections with 3 and 2 entries give 72 + 3 * 130 = 462, then 28 + 72 + 2 * 130 = 360,
    // together 822. Each button brings its gap, so 18 units stay free below the last one.
    for (std::size_t s = 0; s < sections.size(); ++s) {
        contentHeight += (s > 0 ? kSectionGap : 0) + kHeadingHeight;
        contentHeight += static_cast<float>(sections[s].entries.size()) * (kButtonHeight + kButtonGap);
    }
    // Leaves room for the single line that stands in for the buttons when there are none.
    if (sections.empty()) {
        contentHeight = kHeadingHeight;
    }
    // 1920 - 240 - 200 - 44 leaves 1436 units. A longer list keeps its full contentHeight and
    // scrolls inside a viewport of that size, so the sheet never grows past 1680.
    const float maxList = kReferenceHeight - 2 * kSheetMargin - kHeaderHeight - kFooterHeight;
    const float listHeight = std::min(contentHeight, maxList);
    const float sheetHeight = kHeaderHeight + listHeight + kFooterHeight;

    auto& sheet = rectObject(world, "DebugSheet", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                             {kSheetWidth, sheetHeight});
    rounded(sheet, kSheet, 1.6f);
    sheet.addComponent<SheetCatch>();
    // Anchor and pivot both sit at the sheet's top left corner, so a negative y leads down from
    // the top edge.
    auto& title = rectObject(world, "DebugTitle", sheet, {0, 1}, {0, 1}, {0, 1}, {56, -50}, {620, 76});
    text(title, "Debug options", "Sans Bold", 54, kTitle, engine::TextAnchor::MiddleLeft);
    auto& hint = rectObject(world, "DebugHint", sheet, {0, 1}, {0, 1}, {0, 1}, {56, -128}, {860, 48});
    text(hint, "Tab to move, Enter to run, F12 or Esc to close", "Sans", 30, kHint,
         engine::TextAnchor::MiddleLeft);

    const float listWidth = kSheetWidth - 2 * kListInset;
    auto& viewport = rectObject(world, "DebugList", sheet, {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                {0, -kHeaderHeight}, {listWidth, listHeight});
    viewport.addComponent<engine::Image>().setColor({0, 0, 0, 0}); // takes the drags between buttons
    auto& scroller = viewport.addComponent<engine::ScrollRect>();
    // Stretched across the viewport and hung from its top edge: at y = 0 the top of the list
    // shows, and a larger y moves the content up. scroll() and setScroll() rely on this.
    auto& content = rectObject(world, "DebugListContent", viewport, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0},
                               {0, contentHeight});
    scroller.content = engine::Handle<engine::SceneObject>(content);

    // Repeats the sums of the height loop above. A change to a gap or height has to be made in
    // both, or the last rows fall outside the scrolling range.
    float y = 0;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        y += s > 0 ? kSectionGap : 0;
        auto& heading = rectObject(world, "Heading " + sections[s].heading, content, {0, 1}, {0, 1}, {0, 1},
                                   {12, -y}, {listWidth - 24, kHeadingHeight});
        text(heading, sections[s].heading, "Mono", 32, kHeading, engine::TextAnchor::MiddleLeft);
        y += kHeadingHeight;
        for (const auto& entry : sections[s].entries) {
            auto& o = rectObject(world, "Debug." + entry.operation, content, {0, 1}, {0, 1}, {0, 1}, {0, -y},
                                 {listWidth, kButtonHeight});
            auto& b = button(world, o, entry.label, 36);
            // The listener captures by value, because the sections belong to the caller and need
            // not live as long as the button.
            b.onClick.addListener(
                [container = entry.container, operation = entry.operation](const engine::Value&) {
                    DebugPanel::Instance().run(container, operation);
                });
            // Rows are kept as positive distances below the top of the content, although the
            // object sits at -y. The first button of the first section runs from 72 to 184.
            view.rows_.push_back({engine::Handle<engine::Button>(b), entry.operation, y, y + kButtonHeight});
            y += kButtonHeight + kButtonGap;
        }
    }
    if (sections.empty()) {
        auto& none =
            rectObject(world, "DebugNone", content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeadingHeight});
        text(none, "No options are registered.", "Sans", 34, kHint, engine::TextAnchor::MiddleCenter);
    }

    // Last in drawing order, so Tab reaches it after the list.
    auto& close = rectObject(world, "DebugClose", sheet, {1, 1}, {1, 1}, {1, 1}, {-44, -44}, {190, 84});
    button(world, close, "Close", 34, engine::TextAnchor::MiddleCenter)
        .onClick.addListener([](const engine::Value&) { DebugPanel::Instance().Close(); });

    view.content_ = engine::Handle<engine::SceneObject>(content);
    view.viewportHeight_ = listHeight;
    view.contentHeight_ = contentHeight;
    return canvasObject;
}

// The first row wins if two containers offer an operation of the same name; an unknown operation
// gives null.
engine::Button* DebugPanelView::buttonFor(std::string_view operation) const {
    for (const auto& row : rows_) {
        if (row.operation == operation) {
            return row.button.get();
        }
    }
    return nullptr;
}

float DebugPanelView::scroll() const {
    return content_ ? content_->rect().anchoredPosition.y : 0;
}

void DebugPanelView::setScroll(float units) {
    if (content_) {
        // The inner max keeps the upper bound from dropping below 0, which std::clamp does not
        // allow. Content of 2000 in a viewport of 1436 scrolls up to 564, while a list that fits
        // stays at 0.
        content_->rect().anchoredPosition.y =
            std::clamp(units, 0.0f, std::max(0.0f, contentHeight_ - viewportHeight_));
    }
}

void DebugPanelView::update() {
    // This component may be destroyed when the call returns, hence the check before its rows are
    // used.
    DebugPanel::Instance().rebuildIfStale();
    if (!isDestroyed()) {
        keepFocusInView();
    }
}

// A button reached with Tab is scrolled into the list's view; a drag or the wheel is left alone.
void DebugPanelView::keepFocusInView() {
    auto* focused = engine::EventSystem::current().focused();
    // Acts only when the focus changes. Scrolling on each frame would pull the list back to the
    // focused button while the person drags it.
    if (focused == lastFocused_.get()) {
        return;
    }
    // Stored even when the focus is empty or outside the list, so that coming back to the same
    // button brings it into view again.
    lastFocused_ = engine::Handle<engine::Component>(focused);
    constexpr float kMargin = 16;
    for (const auto& row : rows_) {
        if (row.button.get() != focused) {
            continue;
        }
        const float top = scroll();
        // Scrolls by the least that shows the row with its margin. In a viewport of 1436 at scroll
        // 0, a row ending at 1500 gives 1500 + 16 - 1436 = 80; at scroll 100, a row starting at 72
        // gives 56.
        if (row.top - kMargin < top) {
            setScroll(row.top - kMargin);
        } else if (row.bottom + kMargin > top + viewportHeight_) {
            setScroll(row.bottom + kMargin - viewportHeight_);
        }
    }
}

} // namespace services::debug_panel

/*
 * Draws an open book two pages at a time and animates one sheet turning over the spine.
 * m_currentPage is the page on the right half and the page before it lies on the left, so a turn
 * moves by two. TurnForward, TurnBack or a drag begins a turn through startTurn; the drag or
 * update then moves progress_ between 0 (sheet flat on the right) and 1 (flat on the left), and
 * endTurn commits or drops it. draw only reads that state, and textures are looked up lazily
 * through page and textureAt.
 */
#include "services/book/book_widget.hpp"

#include "engine/render/assets.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace services::book {

namespace {

// With a lead of 0.6 and progress 0.5, the outer edge is at share 0.8 of its swing while the spine
// side is at 0.2, which gives the sheet its curl.
constexpr float kLead = 0.6f;       // how far the outer edge leads the spine side of the sheet
constexpr float kLiftScale = 0.07f; // a lifted strip looks this much taller per half width of lift
constexpr float kShade = 0.32f;     // darkest shade of a strip standing on its edge
// Share of the turn a released drag must have covered to complete; below it the sheet falls back.
constexpr float kFallBackShare = 0.3f;

float smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

} // namespace

void registerBookTypes() {
    engine::TypeRegistry::global().add<BookWidget>("BookWidget");
}

// Runtime textures win over m_pages at the same index. Growing the list leaves null gaps, and a
// null entry lets the m_pages texture show again. A negative index is ignored.
void BookWidget::setPage(int index, engine::TexturePtr texture) {
    if (index < 0) {
        return;
    }
    if (static_cast<std::size_t>(index) >= runtime_.size()) {
        runtime_.resize(static_cast<std::size_t>(index) + 1);
    }
    runtime_[static_cast<std::size_t>(index)] = std::move(texture);
}

int BookWidget::pageCount() const {
    return static_cast<int>(std::max(runtime_.size(), m_pages.size()));
}

engine::TexturePtr BookWidget::page(int index) const {
    if (index < 0 || index >= pageCount()) {
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(index);
    if (i < runtime_.size() && runtime_[i]) {
        return runtime_[i];
    }
    if (i >= m_pages.size() || m_pages[i].empty()) {
        return nullptr;
    }
    // loaded_ and loadedPaths_ grow together, so one index fits both.
    if (loaded_.size() < m_pages.size()) {
        loaded_.resize(m_pages.size());
        loadedPaths_.resize(m_pages.size());
    }
    if (loadedPaths_[i] != m_pages[i].path) {
        // The path is stored before loading, so whatever the load returns, null included, is kept
        // until the path changes. This keeps drawing from loading the texture again each frame.
        loadedPaths_[i] = m_pages[i].path;
        loaded_[i] = engine::Assets::texture(m_pages[i]);
    }
    return loaded_[i];
}

// Falls back to the background for an index without a texture, such as -1 to the left of page 0.
// The raw pointer relies on runtime_, loaded_ or background_ still holding the texture, so use it
// before those change.
const engine::Texture* BookWidget::textureAt(int index) const {
    if (auto t = page(index)) {
        return t.get();
    }
    if (backgroundPath_ != m_background.path) {
        backgroundPath_ = m_background.path;
        background_ = m_background.empty() ? nullptr : engine::Assets::texture(m_background);
    }
    return background_.get();
}

// Drops a turn in flight without calling onPageShown. Only the lower bound is clamped here.
void BookWidget::setCurrentPage(int index) {
    turning_ = dragging_ = settling_ = false;
    m_currentPage = std::max(0, index);
}

bool BookWidget::TurnForward() {
    if (turning_ || !canTurnForward()) {
        return false;
    }
    startTurn(true, 0);
    settling_ = true;
    target_ = 1;
    return true;
}

bool BookWidget::TurnBack() {
    if (turning_ || !canTurnBack()) {
        return false;
    }
    startTurn(false, 1);
    settling_ = true;
    target_ = 0;
    return true;
}

// base_ is the page on the front of the moving sheet, and base_ + 1 is on its back. Forward from 2
// and back from 4 both give base_ 2, so both directions draw the same sheet and differ only in
// where progress_ starts and ends.
void BookWidget::startTurn(bool forward, float from) {
    turning_ = true;
    forward_ = forward;
    base_ = forward ? m_currentPage : m_currentPage - 2;
    progress_ = from;
}

void BookWidget::endTurn() {
    // Must be read before progress_ is reset below. A back turn is complete at 0, not at 1.
    const bool completed = forward_ ? progress_ >= 1 : progress_ <= 0;
    // The turn is cleared before onPageShown runs, so the callback can start another turn.
    turning_ = dragging_ = settling_ = false;
    progress_ = 0;
    if (!completed) {
        return;
    }
    m_currentPage += forward_ ? 2 : -2;
    if (onPageShown) {
        onPageShown(m_currentPage);
    }
}

void BookWidget::update() {
    if (!turning_ || !settling_) {
        return;
    }
    const float step = engine::Time::deltaTime() / TurnSeconds;
    progress_ =
        target_ > progress_ ? std::min(target_, progress_ + step) : std::max(target_, progress_ - step);
    // Exact comparison works because min and max return target_ itself once the step reaches it.
    if (progress_ == target_) {
        endTurn();
    }
}

// Dragging across the full widget width makes a whole turn. Moving left by a quarter of the width
// gives 0.25 going forward; moving right by a quarter gives 0.75 going back, since that turn
// starts at 1.
float BookWidget::dragProgress(const engine::PointerEvent& e) const {
    const float width = std::max(1.0f, geometry_.size().x);
    const float moved = (e.localPosition(object()).x - pressX_) / width;
    return forward_ ? std::clamp(-moved, 0.0f, 1.0f) : std::clamp(1 - moved, 0.0f, 1.0f);
}

void BookWidget::onBeginDrag(const engine::PointerEvent& e) {
    if (turning_) {
        return;
    }
    const engine::Vec2 at = e.localPosition(object());
    pressX_ = at.x;
    const float spine = (geometry_.min.x + geometry_.max.x) / 2;
    if (at.x >= spine && canTurnForward()) {
        startTurn(true, 0);
    } else if (at.x < spine && canTurnBack()) {
        startTurn(false, 1);
    } else {
        return;
    }
    dragging_ = true;
}

void BookWidget::onDrag(const engine::PointerEvent& e) {
    if (dragging_) {
        progress_ = dragProgress(e);
    }
}

void BookWidget::onEndDrag(const engine::PointerEvent& e) {
    if (!dragging_) {
        return;
    }
    progress_ = dragProgress(e);
    dragging_ = false;
    settling_ = true;
    // Share covered in the direction of the turn. A back drag released at progress 0.6 has done
    // 0.4, which passes 0.3, so its target is 0; released at 0.8 it has done 0.2 and returns to 1.
    const float done = forward_ ? progress_ : 1 - progress_;
    const bool complete = done >= kFallBackShare;
    target_ = forward_ == complete ? 1.0f : 0.0f;
}

void BookWidget::drawHalf(engine::UiPainter& painter, int index, bool left, engine::Color c) {
    const float spine = (geometry_.min.x + geometry_.max.x) / 2;
    const engine::Vec2 lo{left ? geometry_.min.x : spine, geometry_.min.y};
    const engine::Vec2 hi{left ? spine : geometry_.max.x, geometry_.max.y};
    const engine::Texture* t = textureAt(index);
    if (!t) {
        return;
    }
    painter.quad(t, geometry_.toCanvas, lo, hi, {0, 0}, {1, 1}, c);
}

void BookWidget::drawSheet(engine::UiPainter& painter, engine::Color c) {
    const float half = geometry_.size().x / 2;
    const float spine = (geometry_.min.x + geometry_.max.x) / 2;
    const float midY = (geometry_.min.y + geometry_.max.y) / 2;
    const float halfH = geometry_.size().y / 2;
    const float strip = half / Strips;
    // The sheet as a chain of strips from the spine outwards, each at its own angle.
    std::array<float, Strips> angle{};
    for (int i = 0; i < Strips; ++i) {
        const float u = (static_cast<float>(i) + 0.5f) / Strips;
        // The lead term makes both ends flat: at progress 0 the argument is at most 0 for each
        // strip, and at progress 1 it is at least 1, so smooth clamps the angles to 0 and pi.
        angle[static_cast<std::size_t>(i)] =
            std::numbers::pi_v<float> * smooth(progress_ * (1 + kLead) - kLead * (1 - u));
    }
    sheet_[0] = {0, 0, 1};
    for (int i = 0; i < Strips; ++i) {
        const float a = angle[static_cast<std::size_t>(i)];
        const auto& from = sheet_[static_cast<std::size_t>(i)];
        // Each edge continues from the one before, so the strips stay joined and keep their
        // length. An upright strip gets light 0.68, a flat one 1.
        sheet_[static_cast<std::size_t>(i) + 1] = {from.x + strip * std::cos(a), from.z + strip * std::sin(a),
                                                   1 - kShade * std::abs(std::sin(a))};
    }
    sheet_[0].light = sheet_[1].light;
    // Strips short of upright show the front page, the others the back, and each side needs its
    // own texture. Angles grow towards the outer edge, so the strips showing the back are the
    // outer ones and are drawn over the front ones.
    for (const bool front : {true, false}) {
        points_.clear();
        uvs_.clear();
        colors_.clear();
        indices_.clear();
        for (int i = 0; i < Strips; ++i) {
            const bool showsFront = angle[static_cast<std::size_t>(i)] < std::numbers::pi_v<float> / 2;
            if (showsFront != front) {
                continue;
            }
            const int first = static_cast<int>(points_.size());
            for (int edge = i; edge <= i + 1; ++edge) {
                const auto& s = sheet_[static_cast<std::size_t>(edge)];
                const float grow = 1 + kLiftScale * s.z / std::max(1.0f, half);
                const float u = static_cast<float>(edge) / Strips;
                // The back is mirrored: once the sheet lies on the left, its outer edge is the
                // left edge of the page, so u 1 must map to texture 0.
                const float texU = front ? u : 1 - u;
                const engine::Color shade{c.r * s.light, c.g * s.light, c.b * s.light, c.a};
                points_.push_back({spine + s.x, midY - halfH * grow});
                uvs_.push_back({texU, 0});
                points_.push_back({spine + s.x, midY + halfH * grow});
                uvs_.push_back({texU, 1});
                colors_.push_back(shade);
                colors_.push_back(shade);
            }
            // Points 0 and 1 are the top and bottom of the inner edge, 2 and 3 those of the outer
            // edge; the two triangles share the diagonal 1-2.
            for (int k : {0, 1, 2, 1, 3, 2}) {
                indices_.push_back(first + k);
            }
        }
        if (indices_.empty()) {
            continue;
        }
        const engine::Texture* t = textureAt(front ? base_ : base_ + 1);
        painter.triangles(t, geometry_.toCanvas, points_, uvs_, indices_, c, colors_);
    }
}

void BookWidget::draw(engine::UiPainter& painter) {
    const engine::Color c = drawColor();
    if (c.a <= 0) {
        return;
    }
    if (!turning_) {
        drawHalf(painter, m_currentPage - 1, true, c);
        drawHalf(painter, m_currentPage, false, c);
        return;
    }
    // The still pages go first and the sheet over them. With base_ 2, page 1 lies left, page 4
    // right, and the sheet carries 2 and 3.
    drawHalf(painter, base_ - 1, true, c);
    drawHalf(painter, base_ + 2, false, c);
    drawSheet(painter, c);
}

} // namespace services::book

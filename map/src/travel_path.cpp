/*
 * Draws the path along a map's step buttons as textured curves, one per segment. start() builds
 * each curve from four entries of m_StepBtnArray, and update() scrolls the texture and redraws the
 * first m_pathToShow lines. ShowTravelPath() launches FadeTo(), which reveals one segment by
 * growing its curve while changing its alpha. They share the slots of m_travelPath, where an empty
 * slot means a segment to skip.
 */
#include "map/travel_path.hpp"

#include "core/game_manager.hpp"
#include "engine/render/assets.hpp"
#include "shell/presentation_manager.hpp"

#include <algorithm>

namespace map {

namespace {

constexpr std::size_t LineCapacity = 20;
constexpr float TextureOffset = 0.75f;
constexpr float ScrollSpeed = 0.25f;

int currentTravel() {
    return core::GameManager::Instance().m_currentSelectedTravel;
}

} // namespace

bool TravelPath::segmentPoints(int segment, std::array<engine::Vec2, 4>& points) const {
    for (int k = 0; k < 4; ++k) {
        // Segments share no entries: segment 2 reads 8 to 11.
        const engine::SceneObject* p = m_StepBtnArray[static_cast<std::size_t>(4 * segment + k)].get();
        if (!p) {
            return false;
        }
        points[static_cast<std::size_t>(k)] = p->rect().anchoredPosition;
    }
    return true;
}

// Null covers both an index out of range and an empty slot, so callers need one check.
services::VectorLine* TravelPath::line(int segment) const {
    return segment >= 0 && segment < SegmentCount ? m_travelPath[static_cast<std::size_t>(segment)].get()
                                                  : nullptr;
}

void TravelPath::start() {
    const auto& game = core::GameManager::Instance();
    const int travel = currentTravel();
    const engine::TexturePtr texture = engine::Assets::texture(m_pathTexture);
    for (int i = 0; i < SegmentCount; ++i) {
        auto& slot = m_travelPath[static_cast<std::size_t>(i)];
        // Emptied before the points are checked, so a skipped segment keeps no line from an
        // earlier start.
        slot.reset();
        std::array<engine::Vec2, 4> p{};
        if (!segmentPoints(i, p)) {
            continue; // a map with fewer segments leaves the rest out
        }
        std::vector<engine::Vec2> points;
        points.reserve(LineCapacity);
        slot = std::make_unique<services::VectorLine>("Line", std::move(points), texture, LineWidth);
        slot->textureScale = 1;
        slot->capLength = 0;
        slot->textureOffset = TextureOffset;
        // Segment i belongs to step i + 1. An unshown step still gets its line, at alpha 0,
        // because FadeTo() needs one to animate.
        slot->color = m_pathColor.withAlpha(game.travelStepWasShown(travel, i + 1) ? 1.0f : 0.0f);
        engine::SceneObject& lineObject = slot->setParent(object());
        lineObject.transform().localScale = {1, 1, 1};
        auto& rect = lineObject.rect();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
        rect.anchoredPosition = {0, 0};
        slot->makeCurve(p[0], p[1], p[2], p[3], CurveSegments);
    }
    m_pathToShow = std::max(0, game.GetLastAvailable(travel));
}

void TravelPath::update() {
    // Scaled by frame time: the offset falls by 0.5 in two seconds at any frame rate.
    m_accum -= ScrollSpeed * engine::Time::deltaTime();
    for (int i = 0; i < std::min(m_pathToShow, SegmentCount); ++i) {
        if (services::VectorLine* l = line(i)) {
            l->textureOffset = m_accum;
            l->draw();
        }
    }
}

void TravelPath::ShowTravelPath(int travelStepIndex) {
    // Steps count from 1, so step 1 reveals segment 0.
    if (travelStepIndex < 1 || !line(travelStepIndex - 1)) {
        return;
    }
    m_isAnimationPlaying = true;
    startRoutine(FadeTo(travelStepIndex - 1, 1.0f,
                        2 * shell::PresentationManager::Instance().m_pathApparitionDuration));
}

engine::Routine TravelPath::FadeTo(int travelPathIndex, float aValue, float aTime) {
    std::array<engine::Vec2, 4> end{};
    services::VectorLine* l = line(travelPathIndex);
    if (!l || !segmentPoints(travelPathIndex, end)) {
        m_isAnimationPlaying = false;
        co_return;
    }
    // All four points start on the first one; at t = 0.5 each is halfway to its place.
    const std::array<engine::Vec2, 4> from{end[0], end[0], end[0], end[0]};
    const float startAlpha = l->color.a;
    float t = 0;
    while (t < 1) {
        // A duration of zero or less finishes at once; the clamp makes the last pass land exactly
        // on the end values.
        t = aTime > 0 ? std::min(1.0f, t + engine::Time::deltaTime() / aTime) : 1.0f;
        // Fetched again after each wait, since start() or onDestroy() may have destroyed the line
        // meanwhile.
        if ((l = line(travelPathIndex)) == nullptr) {
            break;
        }
        std::array<engine::Vec2, 4> p{};
        for (std::size_t k = 0; k < 4; ++k) {
            p[k] = engine::lerp(from[k], end[k], t);
        }
        l->color = m_pathColor.withAlpha(engine::lerp(startAlpha, aValue, t));
        l->makeCurve(p[0], p[1], p[2], p[3], CurveSegments);
        if (t < 1) {
            co_await engine::NextFrame{};
        }
    }
    m_isAnimationPlaying = false;
}

void TravelPath::onDestroy() {
    // The lines' objects are children of this one and go with it.
    for (auto& slot : m_travelPath) {
        slot.reset();
    }
}

} // namespace map

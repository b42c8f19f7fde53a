/*
 * Drives a soundscape button on the map and the curved line that leads to it. On start the line is
 * built from four marker objects; if the soundscape has not been shown before, the line starts
 * transparent and the button at zero scale, and the first update reveals both. Selecting the
 * button clears the previous step or soundscape selection through MapScene, then copies this
 * button's sound events and durations into GameManager for the meditation to come.
 */
#include "map/sound_scape_button.hpp"

#include "core/game_manager.hpp"
#include "engine/render/assets.hpp"
#include "map/map_scene.hpp"
#include "map/seasons.hpp"
#include "map/step_btn.hpp"
#include "shell/presentation_manager.hpp"
#include "shell/screen_manager.hpp"
#include "shell/sound_event_sender.hpp"

#include <algorithm>

namespace map {

namespace {

// Shared by start and FadeTo, so the curve keeps the same number of segments while it grows.
constexpr int CurveSegments = 3;
constexpr float LineWidth = 10;

int currentTravel() {
    return core::GameManager::Instance().m_currentSelectedTravel;
}

} // namespace

void SoundScapeButton::tint(engine::Color color) {
    if (auto* image = object().getComponent<engine::Image>()) {
        image->setColor(color);
    }
}

// Returns false at the first missing marker, and the array may then be only partly filled, so
// callers use it only on success.
bool SoundScapeButton::pointsOf(std::array<engine::Vec2, 4>& points) const {
    for (std::size_t k = 0; k < 4; ++k) {
        const engine::SceneObject* p = m_soundScapeBtnArray[k].get();
        if (!p) {
            return false;
        }
        points[k] = p->rect().anchoredPosition;
    }
    return true;
}

void SoundScapeButton::start() {
    // Saved before the button may be shrunk to zero below; ShowTravelPath scales back to this
    // value.
    startScale = object().transform().localScale;
    const MapScene* map = MapScene::Instance();
    tint(map ? map->m_soundScapeBtnAvailableColor : engine::Color{1, 1, 1, 1});
    m_travelPath[0].reset();
    std::array<engine::Vec2, 4> p{};
    // Without all four markers no line is made and the button keeps its normal size. The other
    // methods accept a null line.
    if (!m_soundScapeBtnArray[0] || !pointsOf(p)) {
        return;
    }
    auto line = std::make_unique<services::VectorLine>("Line", std::vector<engine::Vec2>{},
                                                       engine::Assets::texture(m_pathTexture), LineWidth);
    line->points().reserve(4);
    line->textureScale = 1;
    line->capLength = 0;
    line->textureOffset = 0.75f;
    // A soundscape shown before appears at once. A new one begins hidden and is left to the first
    // update to reveal.
    if (core::GameManager::Instance().soundscapeWasShown(currentTravel(), m_linkedStepButtonIndex)) {
        line->color = m_pathColor.withAlpha(1);
    } else {
        line->color = m_pathColor.withAlpha(0);
        object().transform().localScale = {0, 0, 0};
    }
    // With no m_root set, the button itself must have a parent, because the line is attached
    // there.
    engine::SceneObject& parent = m_root ? *m_root : *object().parent();
    engine::SceneObject& lineObject = line->setParent(parent);
    lineObject.transform().localScale = {1, 1, 1};
    auto& rect = lineObject.rect();
    // Centred anchors and pivot with a zero offset put the line's origin at the centre of its
    // parent.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {0, 0};
    line->makeCurve(p[0], p[1], p[2], p[3], CurveSegments);
    m_travelPath[0] = std::move(line);
}

void SoundScapeButton::update() {
    auto& game = core::GameManager::Instance();
    // The reveal starts once: the flag guards this instance, while the record in GameManager keeps
    // it from replaying when the map is opened again.
    if (!m_animationTriggered && !game.soundscapeWasShown(currentTravel(), m_linkedStepButtonIndex)) {
        ShowTravelPath();
        game.SetSoundscapeWasShown(currentTravel(), m_linkedStepButtonIndex);
        m_animationTriggered = true;
    }
    // Lowers the texture offset by 0.25 per second, which makes the pattern run along the line.
    // The redraw also shows the changes FadeTo makes to colour and curve.
    m_accum -= 0.25f * engine::Time::deltaTime();
    if (services::VectorLine* line = m_travelPath[0].get()) {
        line->textureOffset = m_accum;
        line->draw();
    }
}

void SoundScapeButton::ShowTravelPath() {
    const float duration = shell::PresentationManager::Instance().m_pathApparitionDuration;
    // Drops any earlier reveal so that two tweens do not drive the scale together.
    appear_.kill();
    appear_ = engine::tween::sequence(engine::Handle<engine::Object>(&object()));
    // The button waits while the line grows for the same duration, then scales up over half a
    // second.
    appear_.appendInterval(duration).append(
        engine::tween::scale(object(), startScale, 0.5f).setEase(engine::Ease::InOutQuad));
    startRoutine(FadeTo(1, duration));
}

// Fades the line to aValue while it grows out of the first marker. The marker positions are read
// once, at the start.
engine::Routine SoundScapeButton::FadeTo(float aValue, float aTime) {
    std::array<engine::Vec2, 4> end{};
    if (!m_travelPath[0] || !pointsOf(end)) {
        co_return;
    }
    const float startAlpha = m_travelPath[0]->color.a;
    float t = 0;
    while (t < 1) {
        // Progress is clamped to 1, so the last pass lands exactly on the final curve. A duration
        // of zero or less finishes in a single pass.
        t = aTime > 0 ? std::min(1.0f, t + engine::Time::deltaTime() / aTime) : 1.0f;
        // Fetched again on every pass, because onDestroy may release the line while the routine is
        // suspended.
        services::VectorLine* line = m_travelPath[0].get();
        if (!line) {
            co_return;
        }
        std::array<engine::Vec2, 4> p{};
        for (std::size_t k = 0; k < 4; ++k) {
            // At t = 0.5 each point lies halfway between the first marker and its own, so the
            // curve opens out from that marker.
            p[k] = engine::lerp(end[0], end[k], t);
        }
        line->color = m_pathColor.withAlpha(engine::lerp(startAlpha, aValue, t));
        line->makeCurve(p[0], p[1], p[2], p[3], CurveSegments);
        if (t < 1) {
            co_await engine::NextFrame{};
        }
    }
}

void SoundScapeButton::Reset() {
    const MapScene* map = MapScene::Instance();
    tint(map ? map->m_soundScapeBtnAvailableColor : engine::Color{1, 1, 1, 1});
}

void SoundScapeButton::OnSounscapeSelected() {
    MapScene* map = MapScene::Instance();
    if (map) {
        // Steps and soundscapes share one selection on the map, so choosing a soundscape resets
        // the selected step and forgets it. StepBtn::ApplySelected does the reverse.
        if (StepBtn* step = map->m_previousStepBtn.get()) {
            step->Reset();
            map->m_previousStepBtn = nullptr;
        }
        // Choosing the same button again skips the reset, since it is tinted as selected just
        // below.
        if (SoundScapeButton* other = map->m_previousSoundscapeBtn.get(); other && other != this) {
            other->Reset();
        }
        map->m_previousSoundscapeBtn = engine::Handle<SoundScapeButton>(this);
        tint(map->m_soundScapeBtnSelectedColor);
    }
    auto& game = core::GameManager::Instance();
    using core::MediatationLength;
    game.m_currentSelectedLinkedStepButtonIndex = m_linkedStepButtonIndex;
    if (map) {
        map->SetTitleText(m_titleFirstLine, m_titleSecondLine);
    }
    game.m_currentSoundPlayEventName = m_soundPlayEventName;
    game.m_currentSoundStopEventName = m_soundStopEventName;
    game.m_currentSoundPauseEventName = m_soundPauseEventName;
    game.m_currentSoundResumeEventName = m_soundResumeEventName;
    game.m_currentSoundSwitchGroupName = m_soundSwitchGroupName;
    game.m_currentSoundSwitchStateName = m_soundSwitchStateName;
    game.SetMeditationLength(MediatationLength::E_SIX_MINUTES, m_sixMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_TEN_MINUTES, m_tenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FIFTEEN_MINUTES, m_fifteenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_TWENTY_MINUTES, m_twentyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_THIRTY_MINUTES, m_thirtyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FORTY_MINUTES, m_fortyMinuteMeditationDuration);
    // Set once the events and durations are in place; MapScenePlayButton::IsClickValid requires
    // it.
    game.m_canPlay = true;
    if (currentTravel() == GrandNordTravel) {
        SetBackgroundSeasonOnClickSoundScape();
    }
}

void SoundScapeButton::OnMiddleEvent() {
    if (auto* click = object().getComponent<shell::SoundEventSender>()) {
        click->SendSoundEvent();
    }
}

void SoundScapeButton::OnEndEvent() {
    shell::ScreenManager::Instance().LoadMyMeditationScene();
}

void SoundScapeButton::SetBackgroundSeasonOnClickSoundScape() {
    // The backgrounds are passed in a fixed order: winter, spring, summer, fall. The sounds are
    // posted on this button's own object.
    ApplySelectedSeason(SeasonOfLinkedStep(m_linkedStepButtonIndex),
                        {m_winter_Background, m_spring_Background, m_summer_Background, m_fall_Background},
                        object());
}

void SoundScapeButton::onDestroy() {
    m_travelPath[0].reset();
}

} // namespace map

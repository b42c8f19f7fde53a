/*
 * Runs a step button on the travel map: its look for the locked, available and selected states,
 * the reveal of a newly opened step, and the hand-over of its meditation to GameManager. The
 * stored state lives in GameManager, while m_currentStepState holds what the button shows; Reset
 * brings the second back in line with the first. A click passes through OnStepSelected, which
 * refuses it, selects at once or plays the reveal first, and the accepted paths end in
 * ApplySelected. MapScene remembers the previous selection so that only the buttons involved need
 * resetting.
 */
#include "map/step_btn.hpp"

#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "map/map_scene.hpp"
#include "map/map_scene_play_button.hpp"
#include "map/seasons.hpp"
#include "map/sound_scape_button.hpp"
#include "map/travel_path.hpp"
#include "shell/presentation_manager.hpp"

#include <cmath>

namespace map {

namespace {

using core::TravelStepState;

constexpr int SaharaTravel = 1;
constexpr int BroceliandeTravel = 3;

int currentTravel() {
    return core::GameManager::Instance().m_currentSelectedTravel;
}

bool isBonus(int step) {
    return step == core::TravelBonusStepIndex;
}

} // namespace

void StepBtn::start() {
    // Must be read before Reset, which writes this value back to both x and y.
    m_startScale = object().transform().localScale.x;
    Reset();
}

// An empty sprite leaves the present one in place, and an equal one is not assigned again.
void StepBtn::tint(engine::Color color, const engine::AssetRef& sprite) {
    if (auto* image = object().getComponent<engine::Image>()) {
        image->setColor(color);
        if (!sprite.empty() && !(image->sprite == sprite)) {
            image->sprite = sprite;
        }
    }
}

// Only the bonus step of three travels has a colour of its own; other cases use the common
// available colour, or white when there is no map.
engine::Color StepBtn::availableColor() const {
    const MapScene* map = MapScene::Instance();
    if (!map) {
        return {1, 1, 1, 1};
    }
    if (isBonus(m_stepNumber)) {
        switch (currentTravel()) {
        case SaharaTravel:
            return map->m_bonusMedstepBtnSelectedColor;
        case BroceliandeTravel:
            return map->m_crownBtnAvailableColor;
        case GrandNordTravel:
            return map->m_oursBtnAvailableColor;
        default:
            break;
        }
    }
    return map->m_stepBtnAvailableColor;
}

// Ends the pulse by clearing m_isSelected and restores the resting scale, then repaints from the
// stored state.
void StepBtn::Reset() {
    object().transform().localScale = {m_startScale, m_startScale, 1};
    m_isSelected = false;
    switch (core::GameManager::Instance().GetTravelStepState(currentTravel(), m_stepNumber)) {
    case TravelStepState::E_LOCKED:
        SetIsLocked();
        break;
    case TravelStepState::E_AVAILABLE:
        SetIsAvailable();
        break;
    case TravelStepState::E_SELECTED:
        SetIsSelected();
        break;
    }
}

void StepBtn::SetIsLocked() {
    const MapScene* map = MapScene::Instance();
    tint(map ? map->m_stepBtnLockedColor : engine::Color{1, 1, 1, 0.55f}, m_lockedSprite);
    m_currentStepState = TravelStepState::E_LOCKED;
}

void StepBtn::SetIsAvailable() {
    const bool played =
        core::GameManager::Instance().GetTravelStepPlayCount(currentTravel(), m_stepNumber) > 0;
    // The played sprite is used only when the step has a play count and such a sprite is set;
    // otherwise the ordinary available one stands in.
    tint(availableColor(), played && !m_playedSprite.empty() ? m_playedSprite : m_availableSprite);
    m_currentStepState = TravelStepState::E_AVAILABLE;
    // Ignored for the bonus step; writes nothing when the step is already open.
    core::GameManager::Instance().SetTravelStepState(currentTravel(), m_stepNumber,
                                                     TravelStepState::E_AVAILABLE);
}

// Changes only the button's own state, not the stored one, so a later Reset can return it to what
// GameManager holds.
void StepBtn::SetIsSelected() {
    MapScene* map = MapScene::Instance();
    tint(map ? map->m_stepBtnSelectedColor : engine::Color{1, 1, 1, 1}, m_selectedSprite);
    m_currentStepState = TravelStepState::E_SELECTED;
    if (map) {
        map->SetTitleText(m_titleFirstLine, m_titleSecondLine);
    }
    if (currentTravel() == GrandNordTravel) {
        SetBackgroundSeasonOnClick();
    }
}

void StepBtn::update() {
    auto& game = core::GameManager::Instance();
    const int travel = currentTravel();
    const bool selectedNow = m_currentStepState == TravelStepState::E_SELECTED;
    // This runs every frame, so the test for a selected button is needed: without it the available
    // tint would replace the selected one on the next frame. Calling SetIsAvailable also opens an
    // ordinary step in GameManager.
    if (travel == SaharaTravel) {
        // Every step of the second travel can be chosen in any order.
        if (!isBonus(m_stepNumber) && game.GetTravelStepPlayCount(travel, m_stepNumber) == 0) {
            if (!selectedNow) {
                SetIsAvailable();
            }
            if (m_particlesFX) {
                m_particlesFX->setActive(true);
            }
        } else if (isBonus(m_stepNumber) && !selectedNow) {
            SetIsAvailable();
        }
    } else if ((travel == BroceliandeTravel || travel == GrandNordTravel) && isBonus(m_stepNumber) &&
               !selectedNow) {
        SetIsAvailable();
    }
    if (m_isSelected) {
        const double t = engine::Time::realtimeSinceStartup();
        auto& scale = object().transform().localScale;
        // With a start scale of 1, both axes swing between 0.96 and 1.00 about every 1.57 seconds.
        // Sine on x and cosine on y keep them a quarter cycle apart, so the button wobbles instead
        // of simply growing.
        scale.x = m_startScale * 0.98f + 0.02f * static_cast<float>(std::sin(4 * t));
        scale.y = m_startScale * 0.98f + 0.02f * static_cast<float>(std::cos(4 * t));
        scale.z = 1;
    }
    // Records an open step as shown. OnStepSelected reads this record to choose between selecting
    // at once and playing the reveal.
    if (game.GetTravelStepState(travel, m_stepNumber) == TravelStepState::E_AVAILABLE &&
        !game.travelStepWasShown(travel, m_stepNumber)) {
        game.SetWasShown(travel, m_stepNumber);
    }
}

// The Broceliande bonus is always open. The other two need their bonus meditation flag and a
// nonzero play count for step 3.
bool StepBtn::bonusSelectable() const {
    const auto& game = core::GameManager::Instance();
    switch (currentTravel()) {
    case BroceliandeTravel:
        return true;
    case SaharaTravel:
        return game.GetSecondTravelBonusMedS20MinPlayed() &&
               game.GetTravelStepPlayCount(SaharaTravel, 3) != 0;
    case GrandNordTravel:
        return game.GetSevenTravelBonusOursMeditationPlayed() &&
               game.GetTravelStepPlayCount(GrandNordTravel, 3) != 0;
    default:
        return false;
    }
}

void StepBtn::OnStepSelected() {
    if (PathRevealRunning()) {
        return;
    }
    const int travel = currentTravel();
    const bool locked = m_currentStepState == TravelStepState::E_LOCKED;
    // A locked button still goes on in the Sahara travel, whose steps can be taken in any order,
    // and for the bonus step of the other two travels, where bonusSelectable has the final say.
    if (locked && travel != SaharaTravel &&
        !((travel == BroceliandeTravel || travel == GrandNordTravel) && isBonus(m_stepNumber))) {
        return;
    }
    // A bonus step never plays the reveal: it is selected directly or the click has no effect.
    if (isBonus(m_stepNumber)) {
        if (bonusSelectable()) {
            ApplySelected();
        }
        return;
    }
    auto& game = core::GameManager::Instance();
    // Step 0 skips the reveal even if it has not been recorded as shown.
    if (game.travelStepWasShown(travel, m_stepNumber) || m_stepNumber == 0) {
        ApplySelected();
        return;
    }
    // The first selection of a newly opened step: its path grows, then the button shrinks and
    // regrows; play waits until the shrink is over.
    game.m_canPlay = false;
    // Taken before the shrink so that the last tween can grow the button back to the size it had
    // at the click.
    const engine::Vec3 restScale = object().transform().localScale;
    const engine::Handle<StepBtn> self(this);
    // The path is given twice its appearance time. With a duration of 1 second, the shrink runs
    // from 2 to 2.5 seconds, the selection is applied at 2.5, and the button is back to size at 4.
    const float pause = 2 * shell::PresentationManager::Instance().m_pathApparitionDuration;
    // Another click before the step is recorded as shown restarts the reveal instead of running
    // two at once.
    reveal_.kill();
    reveal_ = engine::tween::sequence(engine::Handle<engine::Object>(&object()));
    reveal_
        .appendCallback([self] {
            if (self) {
                self->ShowCurrentTravelPath();
            }
        })
        .appendInterval(pause)
        .append(engine::tween::scale(object(), engine::Vec3{0, 0, 0}, 0.5f).setEase(engine::Ease::InOutQuad))
        .appendCallback([self] {
            if (self) {
                self->ApplySelected();
            }
        })
        .append(engine::tween::scale(object(), restScale, 1.5f).setEase(engine::Ease::InOutQuad));
}

// Makes this step the map's single selection, then publishes its events and durations. Play is
// allowed again only at the end, when they have been set.
void StepBtn::ApplySelected() {
    MapScene* map = MapScene::Instance();
    if (map) {
        if (SoundScapeButton* soundscape = map->m_previousSoundscapeBtn.get()) {
            soundscape->Reset();
            map->m_previousSoundscapeBtn = nullptr;
        }
        // Resetting the old button stops its pulse and repaints it. This button is left out
        // because it stays selected.
        if (StepBtn* previous = map->m_previousStepBtn.get(); previous && previous != this) {
            previous->Reset();
        }
        map->m_previousStepBtn = engine::Handle<StepBtn>(this);
    }
    m_isSelected = true;
    // Also sets the map title and, in the Grand Nord travel, the season's background and sounds.
    SetIsSelected();

    auto& game = core::GameManager::Instance();
    using core::MediatationLength;
    game.m_currentSelectedStep = m_stepNumber;
    game.m_currentSoundPlayEventName = m_soundPlayEventName;
    game.m_currentSoundStopEventName = m_soundStopEventName;
    game.m_currentSoundPauseEventName = m_soundPauseEventName;
    game.m_currentSoundResumeEventName = m_soundResumeEventName;
    game.m_currentSoundSwitchGroupName = m_soundSwitchGroupName;
    game.m_currentSoundSwitchStateName = m_soundSwitchStateName;
    game.SetMeditationLength(MediatationLength::E_SIX_MINUTES, m_sixMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FIFTEEN_MINUTES, m_fifteenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_TEN_MINUTES, m_tenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_TWENTY_MINUTES, m_twentyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_THIRTY_MINUTES, m_thirtyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FORTY_MINUTES, m_fortyMinuteMeditationDuration);
    // The particles mark a step that has not been played yet, so they are switched on only at a
    // play count of zero.
    if (m_stepNumber <= 6 && game.GetTravelStepPlayCount(currentTravel(), m_stepNumber) == 0 &&
        m_particlesFX) {
        m_particlesFX->setActive(true);
    }
    game.m_canPlay = true;
}

// Does nothing without a map or a path panel; the reveal sequence then simply waits out its pause.
void StepBtn::ShowCurrentTravelPath() {
    const MapScene* map = MapScene::Instance();
    if (TravelPath* path = map ? map->m_travelPathPanel.get() : nullptr) {
        path->ShowTravelPath(m_stepNumber);
    }
}

void StepBtn::SetBackgroundSeasonOnClick() {
    // The season comes from the step number: step 4 gives 2, while a step outside 0 to 6 gives -1
    // and keeps the stored season.
    ApplySelectedSeason(SeasonOfStep(m_stepNumber),
                        {m_winter_Background, m_spring_Background, m_summer_Background, m_fall_Background},
                        object());
}

} // namespace map

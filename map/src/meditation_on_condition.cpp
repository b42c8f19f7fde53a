/*
 * Answers a touch on a bonus meditation button with one of two voices, depending on whether the
 * bonus has been earned. Both variants share the MeditationOnCondition logic and differ only in a
 * constant BonusCondition that holds the travel, a step, the sound events and the GameManager
 * accessors. One flag, m_isStillPlaying, blocks touches while a voice is active, and the count of
 * not-ready answers selects the wording of the next one.
 */
#include "map/meditation_on_condition.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"

namespace map {

namespace {

core::GameManager& game() {
    return core::GameManager::Instance();
}

constexpr std::string_view SituationGroup = "Switch_Situation";

// The entries are positional, and the play events list ready first while the stop events list
// not-ready first. The lambdas put off the GameManager lookup until a touch needs it, not while
// this constant is being initialised.
const BonusCondition kSahara{
    1,
    3,
    "Play_Voyage02_Etape_Bonus_Asmedan_Ready",
    "Play_Voyage02_Etape_Bonus_Asmedan_Not_Ready",
    "Stop_Voyage02_Etape_Bonus_Asmedan_Not_Ready",
    "Stop_Voyage02_Etape_Bonus_Asmedan_Ready",
    [] { return game().GetSecondTravelBonusMedS20MinPlayed(); },
    [] { return game().GetSecondTravelBonusMedNotReadyCount(); },
    [] { game().IncrementSecondTravelBonusMedNotReadyCount(); },
};

const BonusCondition kGrandNord{
    6,
    2,
    "Play_VO_Voyage07_Esprit_Ours_Unlock",
    "Play_Switch_Voyage07_esprit_Ours_Lock",
    "Stop_Switch_Voyage07_esprit_Ours_Lock",
    "Stop_VO_Voyage07_Esprit_Ours_Unlock",
    [] { return game().GetSevenTravelBonusOursMeditationPlayed(); },
    [] { return game().GetSevenTravelBonusMedNotReadyCount(); },
    [] { game().IncrementSevenTravelBonusMedNotReadyCount(); },
};

} // namespace

// Takes the count from before the current touch: 0 gives the first wording, 2 the third, and 3 or
// more the fourth. A negative count is treated as 0.
std::string_view SituationStateForCount(int heardBefore) {
    switch (heardBefore) {
    case 0:
        return "Etat_1er_fois";
    case 1:
        return "Etat_rejoue";
    case 2:
        return "Etat_3iem_fois";
    default:
        return heardBefore < 0 ? "Etat_1er_fois" : "Etat_4iem_fois";
    }
}

MeditationOnConditionSahara::MeditationOnConditionSahara() : MeditationOnCondition(kSahara) {}
MeditationOnConditionGrandNord::MeditationOnConditionGrandNord() : MeditationOnCondition(kGrandNord) {}

// Hides the button until step 0 of the selected travel has been played at least once.
void MeditationOnCondition::start() {
    if (game().GetTravelStepPlayCount(game().m_currentSelectedTravel, 0) <= 0) {
        object().setActive(false);
    }
}

bool MeditationOnCondition::conditionMet() const {
    return condition_.conditionMet() &&
           game().GetTravelStepPlayCount(condition_.travel, condition_.stepAlsoPlayed) > 0;
}

void MeditationOnCondition::OnButtonClicked() {
    if (m_isStillPlaying) {
        return;
    }
    if (conditionMet()) {
        // No end callback: the ready voice answers once per visit.
        m_isStillPlaying = services::Sound::postEvent(condition_.readyVoice, object()) != 0;
        return;
    }
    // The switch must be set before the voice is posted, because it selects the variant. On the
    // first touch the count is still 0, so "Etat_1er_fois" plays and the count then becomes 1.
    services::Sound::setSwitch(SituationGroup, SituationStateForCount(condition_.notReadyCount()), object());
    // The end of the voice may be reported after this button is gone, so the callback holds a
    // handle and tests it instead of using a raw pointer.
    const engine::Handle<MeditationOnCondition> self(this);
    const audio::PlayingId id =
        services::Sound::postEvent(condition_.notReadyVoice, object(), audio::kCallbackEndOfEvent,
                                   [self](const audio::CallbackInfo& info) {
                                       if (self) {
                                           self->MyBonusMediNotReadyCallbackFunction(info);
                                       }
                                   });
    // A voice that could not be posted neither blocks the next touch nor counts as heard.
    if (id != 0) {
        m_isStillPlaying = true;
        condition_.incrementNotReadyCount();
    }
}

void MeditationOnCondition::MyBonusMediNotReadyCallbackFunction(const audio::CallbackInfo& info) {
    if (info.kind == audio::CallbackKind::EndOfEvent) {
        m_isStillPlaying = false;
    }
}

void MeditationOnCondition::onDestroy() {
    // Both stop events are posted because the flag does not record which voice is playing.
    services::Sound::postEvent(condition_.stopNotReady, object());
    services::Sound::postEvent(condition_.stopReady, object());
}

} // namespace map

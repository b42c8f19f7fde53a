/*
 * Maps steps to the four seasons and applies a season's background, ambience and music. A
 * selection goes through ApplySelectedSeason, which shows the background, stores the season in
 * GameManager and starts sounds only when the season differs from the previous one.
 */
#include "map/seasons.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"

#include <array>

namespace map {

namespace {

struct SeasonNames {
    std::string_view state, ambience, music;
};

// Indexed by the numeric value of Season, so the rows must stay in the order of that enum.
constexpr std::array<SeasonNames, 4> kSeasons{{
    {"Hiver", "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Hiver",
     "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Hiver"},
    {"Printemps", "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Printemps",
     "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Printemps"},
    {"Ete", "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Ete", "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Ete"},
    {"Automne", "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Automne",
     "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Automne"},
}};

const SeasonNames& names(Season season) {
    return kSeasons[static_cast<std::size_t>(season)];
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

} // namespace

Season SeasonOfStoredCount(int count) {
    switch (count) {
    case 0:
        return Season::Winter;
    case 1:
        return Season::Spring;
    case 3:
        return Season::Autumn;
    default:
        return Season::Summer;
    }
}

// Steps 0 and 1 give 0, 2 and 3 give 1, 4 gives 2, and 5 and 6 give 3. Any other step gives -1,
// which ApplySelectedSeason reads as no season of its own.
int SeasonOfStep(int step) {
    if (step < 0 || step > 6) {
        return -1;
    }
    return step <= 1 ? 0 : step <= 3 ? 1 : step == 4 ? 2 : 3;
}

// Same grouping as SeasonOfStep, but linked steps start at 1, so 0 gives -1 here.
int SeasonOfLinkedStep(int linkedStep) {
    if (linkedStep < 1 || linkedStep > 6) {
        return -1;
    }
    return linkedStep == 1 ? 0 : linkedStep <= 3 ? 1 : linkedStep == 4 ? 2 : 3;
}

std::string_view SeasonSwitchState(Season season) {
    return names(season).state;
}
std::string_view SeasonAmbienceEvent(Season season) {
    return names(season).ambience;
}
std::string_view SeasonMusicEvent(Season season) {
    return names(season).music;
}

void ShowSeasonBackground(const SeasonBackgrounds& backgrounds, Season season) {
    setActive(backgrounds.winter, season == Season::Winter);
    setActive(backgrounds.spring, season == Season::Spring);
    setActive(backgrounds.summer, season == Season::Summer);
    setActive(backgrounds.fall, season == Season::Autumn);
}

// A negative season leaves the background alone and falls back on the stored count, so the sounds
// can still start if that count differs from the previous one.
void ApplySelectedSeason(int season, const SeasonBackgrounds& backgrounds, engine::SceneObject& on) {
    auto& game = core::GameManager::Instance();
    if (season >= 0) {
        ShowSeasonBackground(backgrounds, static_cast<Season>(season));
        game.set_m_GrandNordSaisonCount(season);
    } else {
        season = game.m_GrandNordSaisonCount();
    }
    // Choosing another step of the same season does not restart its sounds. For example, steps 2
    // and 3 both give 1, so going from one to the other posts nothing.
    if (season != game.m_GrandNordPreviousSaisonCount()) {
        const Season shown = SeasonOfStoredCount(season);
        // The switch goes first so that it is already in place when the two events are posted.
        services::Sound::setSwitch(SeasonSwitchGroup, SeasonSwitchState(shown), on);
        services::Sound::postEvent(SeasonAmbienceEvent(shown), on);
        services::Sound::postEvent(SeasonMusicEvent(shown), on);
    }
    game.set_m_GrandNordPreviousSaisonCount(season);
}

} // namespace map

/*
 * Supplies the sword's settings to the shared rune circle behaviour: its travel, sound events,
 * timings and the map members it registers itself in. The class adds only this data; the sequence
 * of events is the base's.
 */
#include "mechanisms/excalibur_mechanism.hpp"

#include "map/map_scene.hpp"

namespace mechanisms {

namespace {

const RuneCircleMechanism::Piece& swordPiece() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. With popGrowSeconds at 0.7 a mark's pop lasts 1.7 seconds, counting its one-second
    // shrink.
    static const RuneCircleMechanism::Piece piece{
        .travel = ExcaliburMechanism::Travel,
        .openEvent = "Play_SFX_ULO_Selection_Excalibur_Icon_Open",
        .closeEvent = "Play_SFX_ULO_Selection_Excalibur_Icon_Close",
        .activationEvent = "Play_SFX_ULO_Excalibur_Activation_Magique",
        .markEvents = {"Play_SFX_ULO_Pierre_Runique_01", "Play_SFX_ULO_Pierre_Runique_02",
                       "Play_SFX_ULO_Pierre_Runique_03", "Play_SFX_ULO_Pierre_Runique_04",
                       "Play_SFX_ULO_Pierre_Runique_05", "Play_SFX_ULO_Pierre_Runique_06",
                       "Play_SFX_ULO_Pierre_Runique_07"},
        .popGrowSeconds = 0.7f,
        .returnMarkAlpha = 1,
        .returnIconAlpha = 0.65f,
        .returnFadeSeconds = 0.5f,
        .closingAlwaysHides = false,
        .mapCircle = &map::MapScene::m_runesCircle,
        .mapMechanism = &map::MapScene::m_excaliburMechanism,
    };
    return piece;
}

} // namespace

ExcaliburMechanism::ExcaliburMechanism() : RuneCircleMechanism(swordPiece()) {}

} // namespace mechanisms

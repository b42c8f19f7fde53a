/*
 * Supplies the bear's settings to the shared rune circle behaviour, in the same form as the
 * sword's: travel, sound events, timings and the map members to register in.
 */
#include "mechanisms/ours_mechanism.hpp"

#include "map/map_scene.hpp"

namespace mechanisms {

namespace {

// The seventh mark's event is named without the underscore before its number.
const RuneCircleMechanism::Piece& bearPiece() {
    // popGrowSeconds of 1 makes a mark's pop last 2 seconds with its shrink. closingAlwaysHides
    // makes the closing routine hide the circle even if a pop was still playing at its check.
    static const RuneCircleMechanism::Piece piece{
        .travel = OursMechanism::Travel,
        .openEvent = "Play_SFX_ULO_Selection_Ours_Icon_Open",
        .closeEvent = "Play_SFX_ULO_Selection_Ours_Icon_Close",
        .activationEvent = "Play_SFX_ULO_Ours_Activation",
        .markEvents = {"Play_SFX_ULO_Trace_01", "Play_SFX_ULO_Trace_02", "Play_SFX_ULO_Trace_03",
                       "Play_SFX_ULO_Trace_04", "Play_SFX_ULO_Trace_05", "Play_SFX_ULO_Trace_06",
                       "Play_SFX_ULO_Trace07"},
        .popGrowSeconds = 1.0f,
        .returnMarkAlpha = 1.2f,
        .returnIconAlpha = 1.2f,
        .returnFadeSeconds = 0.9f,
        .closingAlwaysHides = true,
        .mapCircle = &map::MapScene::m_oursCircle,
        .mapMechanism = &map::MapScene::m_oursMechanism,
    };
    return piece;
}

} // namespace

OursMechanism::OursMechanism() : RuneCircleMechanism(bearPiece()) {}

} // namespace mechanisms

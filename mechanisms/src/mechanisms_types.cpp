/*
 * Enters this module's component types in the engine's global type registry, pairing each class
 * with a text name.
 */
#include "mechanisms/mechanisms_types.hpp"

#include "engine/reflection.hpp"
#include "mechanisms/boat_animation.hpp"
#include "mechanisms/breathe_animation.hpp"
#include "mechanisms/camera_backdrop.hpp"
#include "mechanisms/camera_controller.hpp"
#include "mechanisms/circle_hidders.hpp"
#include "mechanisms/excalibur_mechanism.hpp"
#include "mechanisms/himalaya_anim.hpp"
#include "mechanisms/ipad_scaler.hpp"
#include "mechanisms/object_flyer.hpp"
#include "mechanisms/object_touched_script.hpp"
#include "mechanisms/ours_mechanism.hpp"
#include "mechanisms/pennant_scaler.hpp"
#include "mechanisms/sand_drawing_effect.hpp"
#include "mechanisms/sand_effect.hpp"
#include "mechanisms/water_fx.hpp"
#include "mechanisms/zen_stone.hpp"
#include "mechanisms/zen_stone_particle_controller.hpp"

namespace mechanisms {

// Names are written out as text, so renaming a class does not change the name it is registered
// under; the two must be kept in step by hand where that matters. A new component needs its header
// above and a line here to be registered by this call.
void registerMechanismsTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<ZenStone>("ZenStone");
    types.add<ZenStoneParticleController>("ZenStoneParticleController");
    types.add<BoatAnimation>("BoatAnimation");
    types.add<HimalayaAnim>("HimalayaAnim");
    types.add<ObjectFlyer>("ObjectFlyer");
    types.add<ObjectTouchedScript>("ObjectTouchedScript");
    types.add<CameraController>("CameraController");
    types.add<PennantScaler>("PennantScaler");
    types.add<iPadScaler>("iPadScaler");
    types.add<SandEffect>("SandEffect");
    // The rune circle behaviour is registered through its two concrete classes, this one and
    // OursMechanism; their common base has no entry of its own.
    types.add<ExcaliburMechanism>("ExcaliburMechanism");
    types.add<OursMechanism>("OursMechanism");
    types.add<RuneCircleHidder>("RuneCircleHidder");
    types.add<OursCircleHidder>("OursCircleHidder");
    types.add<BreatheAnimation>("BreatheAnimation");
    types.add<WaterFX>("WaterFX");
    types.add<CameraBackdrop>("CameraBackdrop");
    types.add<SandDrawingEffect>("SandDrawingEffect");
}

} // namespace mechanisms

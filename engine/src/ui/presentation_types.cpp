/*
 * Adds the UI, rendering and collider component types to the global type registry, each with the
 * string it is registered under. The strings are written by hand, so renaming a class does not
 * change its registered name.
 */
#include "engine/ui/presentation_types.hpp"

#include "engine/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

void registerPresentationTypes() {
    auto& r = TypeRegistry::global();
    r.add<Canvas>("Canvas");
    r.add<Image>("Image");
    r.add<RawImage>("RawImage");
    r.add<Text>("Text");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<InputField>("InputField");
    r.add<ScrollRect>("ScrollRect");
    r.add<RectMask>("RectMask");
    r.add<FocusScope>("FocusScope");
    r.add<Camera>("Camera");
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Light>("Light");
    r.add<ParticleSystem>("ParticleSystem");
    r.add<BoxCollider>("BoxCollider");
}

} // namespace engine

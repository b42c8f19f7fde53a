#pragma once
// Registers every drawing and user-interface component type with its fields, so scene files can
// use them: Canvas, Image, RawImage, Text, Button, Slider, InputField, ScrollRect, RectMask,
// Camera, MeshFilter, MeshRenderer, Light, ParticleSystem, BoxCollider. Safe to call more than once.

namespace engine {

void registerPresentationTypes();

} // namespace engine

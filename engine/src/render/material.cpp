/*
 * Makes materials from shader names, several of which may share one shading kind, and looks up
 * named properties, where a missing one gives the caller's fallback, or null for a texture.
 */
#include "engine/render/material.hpp"

#include "engine/log.hpp"

namespace engine {

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    if (shaderName == "Unlit/Texture" || shaderName == "Unlit/Color") {
        return std::make_shared<Material>(Shading::Unlit);
    }
    if (shaderName == "Lit/Diffuse") {
        return std::make_shared<Material>(Shading::Lit);
    }
    if (shaderName == "Unlit/WaterShader") {
        return std::make_shared<Material>(Shading::Water);
    }
    // Callers have to check for the null that follows, as MeshRenderer::sharedMaterial does.
    Log::error("Unknown shader \"" + std::string(shaderName) + "\"");
    return nullptr;
}

float Material::getFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Color Material::getColor(const std::string& name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

TexturePtr Material::getTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

} // namespace engine

#pragma once
// Materials: how a mesh's triangles are coloured. Built-in shaders by name:
//   "Unlit/Texture"     texture x colour x vertex colour
//   "Lit/Diffuse"       the same, lit per vertex by the scene's directional light
//   "Unlit/WaterShader" a render target shown through rippling displacement, tinted and
//                       transparent; properties "_DispMap1", "_DispMap2", "_WaterSpeed1",
//                       "_WaterSpeed2", "_ReflDistort", "_WaterTint", "_transparency",
//                       "_WaterHeight", "_xPositionOffset", "_distPerspectiveLink"

#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class Shading { Unlit, Lit, Water };

class Material {
public:
    explicit Material(Shading kind = Shading::Unlit) : shading(kind) {}
    // Null (and a log line) for an unknown shader name.
    static std::shared_ptr<Material> create(std::string_view shaderName);

    Shading shading;
    TexturePtr mainTexture;
    Color color{};
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
    BlendMode blend = BlendMode::Alpha;

    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    float getFloat(const std::string& name, float fallback = 0) const;
    void setColor(const std::string& name, Color c) { colors_[name] = c; }
    Color getColor(const std::string& name, Color fallback = {}) const;
    void setTexture(const std::string& name, TexturePtr t) { textures_[name] = std::move(t); }
    TexturePtr getTexture(const std::string& name) const;
    bool hasFloat(const std::string& name) const { return floats_.contains(name); }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine

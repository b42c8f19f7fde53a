#pragma once
// Image: a picture (or flat colour) filling its rectangle, stretched, sliced (fixed corners for
// rounded panels) or with its aspect kept. RawImage: a texture with a chosen region (uvRect),
// for render targets and pictures made while running.

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1 };

class Image : public Graphic {
public:
    AssetRef sprite; // empty: flat colour
    ImageType type = ImageType::Simple;
    float sliceBorder = 24; // texture pixels kept unscaled at each edge when sliced
    float borderScale = 1;  // canvas units per texture pixel of the border
    bool preserveAspect = false;

    // A texture made while running replaces the sprite (a decoded drawing).
    void setTexture(TexturePtr texture) { override_ = std::move(texture); }
    TexturePtr texture() const;

    void draw(UiPainter& painter) override;

    static void reflect(TypeBuilder<Image>& t) {
        reflectGraphic(t);
        t.field("sprite", &Image::sprite)
            .field("type", &Image::type)
            .field("sliceBorder", &Image::sliceBorder)
            .field("borderScale", &Image::borderScale)
            .field("preserveAspect", &Image::preserveAspect);
    }

private:
    void drawSliced(UiPainter& painter, const Texture& t, Color color);
    TexturePtr override_;
    mutable TexturePtr loaded_;
    mutable std::string loadedPath_;
};

class RawImage : public Graphic {
public:
    AssetRef texturePath;
    Vec2 uvOffset{0, 0};
    Vec2 uvSize{1, 1};

    void setTexture(TexturePtr texture) { texture_ = std::move(texture); }
    TexturePtr texture() const;

    void draw(UiPainter& painter) override;

    static void reflect(TypeBuilder<RawImage>& t) {
        reflectGraphic(t);
        t.field("texture", &RawImage::texturePath)
            .field("uvOffset", &RawImage::uvOffset)
            .field("uvSize", &RawImage::uvSize);
    }

private:
    TexturePtr texture_;
    mutable TexturePtr loaded_;
    mutable std::string loadedPath_;
};

} // namespace engine

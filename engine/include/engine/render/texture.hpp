#pragma once
// Textures: RGBA pixels kept in memory (rows from the top), uploaded to the renderer when drawn.
// A picture with a source (a file or bytes it can be decoded from again) lets its pixels go once
// the renderer holds its copy; reading them decodes them again, and changing them drops the source.
// A render target is a texture whose pixels live in the renderer; read them back with
// Renderer::readPixels. PNG files and PNG bytes go both ways through libpng.

#include "engine/math.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Bilinear, Point };

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};
Color32 toColor32(Color c);
Color toColor(Color32 c);

// What a renderer keeps for a texture it has drawn (its own copy on the device).
class BackendTexture {
public:
    virtual ~BackendTexture() = default;
    std::uint64_t rendererId = 0;
    std::uint64_t uploadedVersion = 0;
};

class Texture {
public:
    // Decodes the picture again into RGBA rows; false (and error) when it can no longer be read.
    using PixelSource =
        std::function<bool(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error)>;

    Texture(int width, int height, bool renderTarget = false);

    static std::shared_ptr<Texture> create(int width, int height, Color32 fill = {0, 0, 0, 0});
    static std::shared_ptr<Texture> createRenderTarget(int width, int height);
    // Null (and error set) when the file is missing or not a picture. The file is its source.
    static std::shared_ptr<Texture> loadFile(const std::filesystem::path& path, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isRenderTarget() const { return renderTarget_; }

    // Pixel access: x from the left, y from the top. Out-of-range reads give transparent black.
    Color32 pixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    void fill(Color32 c);
    std::span<const std::uint8_t> pixels() const { return resident(); }
    // Marks the pixels changed so that the renderer uploads them again.
    std::span<std::uint8_t> editPixels();
    void resize(int width, int height);

    // PNG bytes to RGBA rows from the top; false (and error) when they are not a picture.
    static bool decodePNG(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& rgba, int& width,
                          int& height, std::string* error = nullptr);
    // Decodes PNG bytes; the texture takes the picture's size.
    bool loadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    std::vector<std::uint8_t> encodePNG() const;
    bool savePNG(const std::filesystem::path& path, std::string* error = nullptr) const;

    // Where the pixels can be decoded from again (null: they are kept in memory).
    void setSource(PixelSource source);
    bool hasSource() const { return static_cast<bool>(source_); }
    // Lets the pixels go when they can be decoded again (the renderer calls it after uploading).
    void dropPixels() const;
    bool pixelsResident() const { return !pixels_.empty(); }

    FilterMode filterMode() const { return filter_; }
    void setFilterMode(FilterMode mode);
    std::uint64_t version() const { return version_; }

    // For renderers: their device copy of this texture.
    std::unique_ptr<BackendTexture>& backend() const { return backend_; }

private:
    // The pixels, decoded again from the source when they were let go.
    std::vector<std::uint8_t>& resident() const;
    std::vector<std::uint8_t>& changing();

    int width_;
    int height_;
    bool renderTarget_;
    FilterMode filter_ = FilterMode::Bilinear;
    mutable std::vector<std::uint8_t> pixels_;
    mutable PixelSource source_; // dropped when the pixels can no longer be read again
    std::uint64_t version_ = 1;
    mutable std::unique_ptr<BackendTexture> backend_;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine

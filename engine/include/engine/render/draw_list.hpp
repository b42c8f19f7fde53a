#pragma once
// A frame's draw list: what the engine asked of its renderer, recorded by a renderer that stands in
// front of the real one and forwards every call. A benchmark's bare peer replays the list with SDL
// alone, so both sides draw exactly the same triangles from the same pixels.
//
//   auto recorder = std::make_unique<engine::RecordingRenderer>(display.replaceRenderer(nullptr));
//   auto* rec = recorder.get();
//   display.replaceRenderer(std::move(recorder));
//   rec->startRecording(); app.frame(); engine::DrawList list = rec->stopRecording();

#include "engine/render/renderer.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct DrawList {
    // A texture the frame used, with its pixels as they were (RGBA, rows from the top).
    struct Picture {
        int width = 0, height = 0;
        bool renderTarget = false;
        std::vector<std::uint8_t> pixels;
    };
    enum class Kind { Target, Clear, Clip, Triangles };
    struct Command {
        Kind kind = Kind::Triangles;
        int picture = -1; // Target: the target (-1: the screen); Triangles: the texture (-1: none)
        Color color{};
        std::optional<RectI> clip;
        std::vector<RenderVertex> vertices;
        std::vector<int> indices;
        BlendMode blend = BlendMode::Alpha;
    };
    SizeI output;
    std::vector<Picture> pictures;
    std::vector<Command> commands;
    std::size_t triangleCount() const;
};

class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(std::unique_ptr<Renderer> inner);

    void startRecording();
    DrawList stopRecording();
    bool recording() const { return recording_; }
    Renderer& inner() { return *inner_; }

    std::string name() const override { return inner_->name(); }
    bool isHardware() const override { return inner_->isHardware(); }
    SizeI outputSize() const override { return inner_->outputSize(); }
    SizeI currentTargetSize() const override { return inner_->currentTargetSize(); }
    void setTarget(Texture* target) override;
    Texture* target() const override { return inner_->target(); }
    void clear(Color color) override;
    void setClip(std::optional<RectI> clip) override;
    void drawTriangles(const Texture* texture, std::span<const RenderVertex> vertices,
                       std::span<const int> indices, BlendMode blend = BlendMode::Alpha) override;
    bool readPixels(RectI rect, Texture& into, int dx = 0, int dy = 0) override {
        return inner_->readPixels(rect, into, dx, dy);
    }
    void present() override { inner_->present(); }
    void redirectScreen(Texture* stage) override;

private:
    int pictureOf(const Texture* texture);

    std::unique_ptr<Renderer> inner_;
    bool recording_ = false;
    DrawList list_;
    std::map<const Texture*, int> pictures_;
    Texture* stage_ = nullptr; // what "the screen" is while redirected
};

} // namespace engine

/*
 * Passes drawing calls on to an inner renderer and, between startRecording and stopRecording, also
 * stores them in a DrawList with copies of their vertices, indices and textures. Commands refer to
 * textures by their index in the list's pictures, with -1 for none. The redirected stage is
 * remembered even while nothing is recorded, so a recording begun in mid-frame knows the real
 * target.
 */
#include "engine/render/draw_list.hpp"

namespace engine {

std::size_t DrawList::triangleCount() const {
    std::size_t n = 0;
    for (const Command& c : commands) {
        if (c.kind == Kind::Triangles) {
            // Without indices the vertices are taken in threes; six indices count as two
            // triangles.
            n += (c.indices.empty() ? c.vertices.size() : c.indices.size()) / 3;
        }
    }
    return n;
}

RecordingRenderer::RecordingRenderer(std::unique_ptr<Renderer> inner) : inner_(std::move(inner)) {}

void RecordingRenderer::startRecording() {
    list_ = {};
    list_.output = inner_->outputSize();
    pictures_.clear();
    recording_ = true;
    if (stage_) {
        list_.commands.push_back({DrawList::Kind::Target, pictureOf(stage_)});
    }
}

DrawList RecordingRenderer::stopRecording() {
    recording_ = false;
    // The map is keyed by address, so it must not outlive the recording: another texture could
    // later sit at the same address.
    pictures_.clear();
    return std::move(list_);
}

// Copies a texture's pixels at its first use in a recording and returns the same index afterwards,
// so later changes to that texture do not enter the list.
int RecordingRenderer::pictureOf(const Texture* texture) {
    if (!texture) {
        return -1;
    }
    if (auto it = pictures_.find(texture); it != pictures_.end()) {
        return it->second;
    }
    DrawList::Picture p;
    p.width = texture->width();
    p.height = texture->height();
    p.renderTarget = texture->isRenderTarget();
    const auto pixels = texture->pixels();
    p.pixels.assign(pixels.begin(), pixels.end());
    list_.pictures.push_back(std::move(p));
    const int index = static_cast<int>(list_.pictures.size()) - 1;
    pictures_.emplace(texture, index);
    return index;
}

void RecordingRenderer::setTarget(Texture* target) {
    inner_->setTarget(target);
    if (recording_) {
        // A null target means the stage while one is set, and the list has to say so.
        list_.commands.push_back({DrawList::Kind::Target, pictureOf(target ? target : stage_)});
    }
}

void RecordingRenderer::clear(Color color) {
    inner_->clear(color);
    if (recording_) {
        DrawList::Command c{DrawList::Kind::Clear};
        c.color = color;
        list_.commands.push_back(std::move(c));
    }
}

void RecordingRenderer::setClip(std::optional<RectI> clip) {
    inner_->setClip(clip);
    if (recording_) {
        DrawList::Command c{DrawList::Kind::Clip};
        c.clip = clip;
        list_.commands.push_back(std::move(c));
    }
}

void RecordingRenderer::drawTriangles(const Texture* texture, std::span<const RenderVertex> vertices,
                                      std::span<const int> indices, BlendMode blend) {
    inner_->drawTriangles(texture, vertices, indices, blend);
    if (recording_) {
        DrawList::Command c{DrawList::Kind::Triangles, pictureOf(texture)};
        c.vertices.assign(vertices.begin(), vertices.end());
        c.indices.assign(indices.begin(), indices.end());
        c.blend = blend;
        list_.commands.push_back(std::move(c));
    }
}

void RecordingRenderer::redirectScreen(Texture* stage) {
    inner_->redirectScreen(stage);
    stage_ = stage;
    if (recording_) {
        list_.commands.push_back({DrawList::Kind::Target, pictureOf(stage)});
    }
}

} // namespace engine

/*
 * Turns a recorded drawing path into a texture on an interface element. Both components go through
 * loadStoredDrawing, which looks the slot up in the game manager, checks the path against the
 * drawings layout, then reads and decodes the file. Its two flags let the callers tell an empty
 * slot from a drawing that cannot be loaded, and only the empty slot changes what is visible.
 */
#include "journal/activity_image.hpp"

#include "core/game_manager.hpp"
#include "engine/files.hpp"
#include "journal/drawing_paths.hpp"

#include <span>

namespace journal {

namespace fs = std::filesystem;

// Both flags are reset first, so the caller's old values never matter. An empty slot leaves both
// false; a refused path, an absent file or a failed decode gives hasEntry and fileMissing both
// true.
engine::TexturePtr loadStoredDrawing(int travel, int step, int slot, bool& hasEntry, bool& fileMissing) {
    hasEntry = false;
    fileMissing = false;
    std::string stored;
    if (!core::GameManager::Instance().getTravelStepActivityImagePath(travel, step, slot, stored)) {
        return nullptr;
    }
    hasEntry = true;
    const auto file = trustedDrawingFile(stored, travel, step, slot);
    if (!file) {
        fileMissing = true;
        return nullptr;
    }
    std::error_code ec;
    if (!fs::is_regular_file(*file, ec)) {
        fileMissing = true;
        return nullptr;
    }
    engine::Log::info(file->string());
    std::string why;
    const auto bytes = engine::readWholeFile(*file, &why);
    auto texture = std::make_shared<engine::Texture>(2, 2);
    if (!bytes || !texture->loadImage(
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), &why)) {
        engine::Log::warning("Drawing " + file->string() + " cannot be read (" + why + ")");
        fileMissing = true;
        return nullptr;
    }
    return texture;
}

void ActivityImage::start() {
    bool hasEntry = false, missing = false;
    tex = loadStoredDrawing(m_travelIndex, m_travelStep, m_imageIndex, hasEntry, missing);
    if (!hasEntry) {
        object().setActive(false);
        return;
    }
    if (auto* image = object().getComponent<engine::Image>(); image && tex) {
        image->setTexture(tex);
    }
}

void ActivityImageFiller::Show() {
    // A second Show drops the load still held, so one routine at most is kept.
    stopRoutine(loading_);
    loading_ = startRoutine(LoadAsset());
}

engine::Routine ActivityImageFiller::LoadAsset() {
    auto* raw = object().getComponent<engine::RawImage>();
    bool hasEntry = false, missing = false;
    auto texture = loadStoredDrawing(m_travelIndex, m_travelStepIndex, m_imageIndex, hasEntry, missing);
    if (raw) {
        if (texture) {
            raw->setTexture(std::move(texture));
            raw->setColor({1, 1, 1, 1});
        } else if (!hasEntry) {
            // Zero alpha hides an empty slot; the opaque white above undoes it once a drawing
            // loads.
            raw->setColor({1, 1, 1, 0});
        }
    }
    co_await engine::NextFrame{};
}

void ActivityImageFiller::Hide() {
    stopRoutine(loading_);
    if (auto* raw = object().getComponent<engine::RawImage>()) {
        raw->setTexture(nullptr);
    }
}

bool ActivityImageFiller::hasTexture() const {
    const auto* raw = object().getComponent<engine::RawImage>();
    return raw && raw->texture() != nullptr;
}

} // namespace journal

#pragma once
// Pictures that show one stored drawing. ActivityImage (on an Image) shows it when its element
// starts and hides the element when the slot has no drawing. ActivityImageFiller (on a RawImage)
// is a page content of the drawings library's pager: Show loads and decodes the drawing, Hide frees
// it, so only the page on screen holds its pictures; a slot without drawing shows nothing and a
// missing or unreadable file leaves the picture as it was. Stored paths are read only when they
// are in the drawings layout.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "shell/pager_page_content.hpp"

namespace journal {

class ActivityImage : public engine::Component {
public:
    int m_travelIndex = 0;
    int m_travelStep = 0;
    int m_imageIndex = 0;
    engine::TexturePtr tex;

    static void reflect(engine::TypeBuilder<ActivityImage>& t) {
        t.field("m_travelIndex", &ActivityImage::m_travelIndex)
            .field("m_travelStep", &ActivityImage::m_travelStep)
            .field("m_imageIndex", &ActivityImage::m_imageIndex);
    }

protected:
    void start() override;
};

class ActivityImageFiller : public engine::Component, public shell::PagerPageContent {
public:
    int m_travelIndex = 0;
    int m_travelStepIndex = 0;
    int m_imageIndex = 0;

    void Show() override;
    void Hide() override;
    bool hasTexture() const;

    static void reflect(engine::TypeBuilder<ActivityImageFiller>& t) {
        t.field("m_travelIndex", &ActivityImageFiller::m_travelIndex)
            .field("m_travelStepIndex", &ActivityImageFiller::m_travelStepIndex)
            .field("m_imageIndex", &ActivityImageFiller::m_imageIndex)
            .operation("Show", &ActivityImageFiller::Show)
            .operation("Hide", &ActivityImageFiller::Hide);
    }

private:
    engine::Routine LoadAsset();
    engine::RoutineHandle loading_;
};

// The decoded drawing of a slot, or null (logged) when there is none, its path is not trusted or
// the file cannot be read; `hasEntry` says whether the slot has a recorded path at all.
engine::TexturePtr loadStoredDrawing(int travel, int step, int slot, bool& hasEntry, bool& fileMissing);

} // namespace journal

#pragma once
// A page-turning book for the user interface. Its rectangle is an open spread: the left half shows
// page (current - 1), the right half page (current); indices outside the pages show the background
// picture. Turning forward adds 2 to the current page, turning back subtracts 2. A turn is drawn as
// a sheet that curls away from the spine: a strip mesh whose outer edge leads and whose spine side
// follows, its front page on one face and the next page (the back of the sheet) on the other,
// shaded by how far each strip is lifted. Turns are driven by TurnForward/TurnBack (buttons, swipes)
// or by dragging the page with a finger, which the sheet follows and which completes or falls back
// when released.
//
//   book.setPage(4, texture); book.setCurrentPage(4); book.TurnForward();

#include "engine/engine.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

#include <array>
#include <functional>
#include <vector>

namespace services::book {

class BookWidget : public engine::Graphic, public engine::PointerHandler {
public:
    static constexpr int Strips = 24; // columns of the turning sheet's mesh
    static constexpr float TurnSeconds = 0.7f;

    std::vector<engine::AssetRef> m_pages; // the scene's pictures, by page index
    engine::AssetRef m_background;         // shown where there is no page
    int m_currentPage = 0;

    // Pictures made or chosen while running take the place of the scene's.
    void setPage(int index, engine::TexturePtr texture);
    engine::TexturePtr page(int index) const;
    int pageCount() const;
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int index);

    // False when a turn is under way or there is no page that way.
    bool TurnForward();
    bool TurnBack();
    // For buttons: the same turns, without the answer.
    void NextPage() { TurnForward(); }
    void PreviousPage() { TurnBack(); }
    bool canTurnForward() const { return m_currentPage + 2 < pageCount(); }
    bool canTurnBack() const { return m_currentPage - 2 >= 0; }
    bool isTurning() const { return turning_; }
    // 0 (flat, before the turn) to 1 (turned over); for tests and pictures.
    float turnProgress() const { return progress_; }

    // Called when a turn has ended on a new current page.
    std::function<void(int)> onPageShown;

    void update() override;
    void draw(engine::UiPainter& painter) override;
    bool handlesDrag() const override { return true; }
    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;

    static void reflect(engine::TypeBuilder<BookWidget>& t) {
        reflectGraphic(t);
        t.field("m_pages", &BookWidget::m_pages)
            .field("m_background", &BookWidget::m_background)
            .field("m_currentPage", &BookWidget::m_currentPage)
            .operation("NextPage", &BookWidget::NextPage)
            .operation("PreviousPage", &BookWidget::PreviousPage);
    }

private:
    struct Sheet {
        float x = 0, z = 0, light = 1; // spine-relative position, lift, shade at a strip edge
    };
    const engine::Texture* textureAt(int index) const;
    void startTurn(bool forward, float from);
    void endTurn();
    void drawHalf(engine::UiPainter& painter, int index, bool left, engine::Color c);
    void drawSheet(engine::UiPainter& painter, engine::Color c);
    float dragProgress(const engine::PointerEvent& e) const;

    std::vector<engine::TexturePtr> runtime_;
    mutable std::vector<engine::TexturePtr> loaded_;
    mutable std::vector<std::string> loadedPaths_;
    mutable engine::TexturePtr background_;
    mutable std::string backgroundPath_;

    bool turning_ = false;
    bool forward_ = true; // the sheet goes from the right half to the left
    bool dragging_ = false;
    bool settling_ = false; // released: animating to target_
    float progress_ = 0;
    float target_ = 1;
    int base_ = 0; // the sheet's front page; its back is base_ + 1
    float pressX_ = 0;
    std::array<Sheet, Strips + 1> sheet_{};
    std::vector<engine::Vec2> points_, uvs_;
    std::vector<engine::Color> colors_;
    std::vector<int> indices_;
};

void registerBookTypes();

} // namespace services::book

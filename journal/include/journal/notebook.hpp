#pragma once
// Fills and steers the journal's page-turning book: the two illustrated pages of every played step
// (with the back page behind the first), the book opened on the step just played in the in-game
// journal or on its first page in the journal scene, the controls each page allows and the dots.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "journal/travel_journal_in_game_audio.hpp"
#include "services/book/book_widget.hpp"

#include <vector>

namespace journal {

class Notebook : public engine::Component {
public:
    static constexpr int LastPage = 26;

    engine::Handle<services::book::BookWidget> m_book;
    std::vector<engine::AssetRef> pagesToShow; // two per step: 2s and 2s + 1 belong to step s
    engine::AssetRef backPage;
    engine::Handle<engine::SceneObject> leftBtn;
    engine::Handle<engine::SceneObject> rightBtn;
    engine::Handle<engine::SceneObject> submitButton;
    engine::Handle<engine::SceneObject> MeditationDoneText;
    std::vector<engine::Handle<engine::Image>> circle;
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color disableColor{1, 1, 1, 0.35f};
    // The in-game journal's audio, told when the step's second spread shows.
    engine::Handle<TravelJournalInGameAudio> m_inGameAudio;

    void FlipLeft();
    void FlipRight();
    int currentPage() const;

    static void reflect(engine::TypeBuilder<Notebook>& t) {
        t.field("m_book", &Notebook::m_book)
            .field("pagesToShow", &Notebook::pagesToShow)
            .field("backPage", &Notebook::backPage)
            .field("leftBtn", &Notebook::leftBtn)
            .field("rightBtn", &Notebook::rightBtn)
            .field("submitButton", &Notebook::submitButton)
            .field("MeditationDoneText", &Notebook::MeditationDoneText)
            .field("circle", &Notebook::circle)
            .field("activeColor", &Notebook::activeColor)
            .field("disableColor", &Notebook::disableColor)
            .field("m_inGameAudio", &Notebook::m_inGameAudio)
            .operation("FlipLeft", &Notebook::FlipLeft)
            .operation("FlipRight", &Notebook::FlipRight);
    }

    void update() override;

protected:
    void start() override;

private:
    void pageShown(int page);
    bool inGame_ = false;
};

} // namespace journal

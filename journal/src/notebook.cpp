/*
 * Fills a book with the pages of the selected travel and keeps the arrows, the step dots and the
 * congratulation voice in line with the page shown. start() replaces the pages of played steps
 * only, opens the book and hooks pageShown() to it; update() then reads the current page again on
 * each call. A step takes four book pages, so page / 4 is the step and page % 4 the place within
 * it. m_isTravelJournalScene must be written before start(), since it chooses between the in-game
 * notebook, held to one step, and the full journal.
 */
#include "journal/notebook.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "engine/render/assets.hpp"
#include "journal/travel_journal_in_game_audio.hpp"

namespace journal {

namespace {

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    // update() calls this for the same buttons again and again, so only a real change reaches the
    // object.
    if (object && object->activeSelf() != active) {
        object->setActive(active);
    }
}

bool isActive(const engine::Handle<engine::SceneObject>& object) {
    return object && object->activeInHierarchy();
}

// The pages of later steps come with the travel's full half. While that half is not on the device
// (deleted from the storage panel after playing, say) such a page cannot be had: the step keeps the
// scene's own page, without asking the bundle for it.
bool pageOnTheDevice(const engine::AssetRef& page, const std::string& travelId) {
    auto& dlc = content::DLCManager::Instance();
    const content::DlcData* package = dlc.getDlcData(travelId);
    // A travel without a package, or a page outside its bundle folder, doesn't depend on the
    // download.
    if (!package || package->m_bundleFullFileName.empty() ||
        !page.path.starts_with("bundles/" + package->m_bundleFullFileName + "/")) {
        return true;
    }
    return dlc.CheckLocalFullDlcData(travelId);
}

} // namespace

void Notebook::start() {
    auto& game = core::GameManager::Instance();
    inGame_ = !game.m_isTravelJournalScene;
    auto* book = m_book.get();
    if (!book) {
        engine::Log::warning("Notebook: no book to fill");
        return;
    }
    const int travel = game.m_currentSelectedTravel;
    const auto texture = [](const engine::AssetRef& ref) {
        return ref.empty() ? nullptr : engine::Assets::texture(ref);
    };
    const auto back = texture(backPage);
    for (int s = 0; s < game.m_stepCount; ++s) {
        if (!game.IsPlayedMeditation(travel, s)) {
            continue; // the scene's own pages stay
        }
        // Step 3 takes pagesToShow[6] and [7], which go to book pages 12 and 14, with the back
        // page at 13.
        const auto first = static_cast<std::size_t>(2 * s);
        if (first + 1 < pagesToShow.size() &&
            !(pageOnTheDevice(pagesToShow[first], game.m_currentSelectedTravelId) &&
              pageOnTheDevice(pagesToShow[first + 1], game.m_currentSelectedTravelId))) {
            continue; // its "still ahead" page stays
        }
        if (first < pagesToShow.size()) {
            book->setPage(4 * s, texture(pagesToShow[first]));
        }
        if (first + 1 < pagesToShow.size()) {
            book->setPage(4 * s + 2, texture(pagesToShow[first + 1]));
        }
        book->setPage(4 * s + 1, back);
    }
    book->setCurrentPage(inGame_ ? 4 * game.m_currentSelectedStep : 0);
    const engine::Handle<Notebook> self(this);
    book->onPageShown = [self](int page) {
        if (self) {
            self->pageShown(page);
        }
    };
}

int Notebook::currentPage() const {
    return m_book ? m_book->currentPage() : 0;
}

void Notebook::pageShown(int page) {
    // Remainder 2 is the step's second spread, such as page 6 for step 1.
    if (inGame_ && page % 4 == 2 && m_inGameAudio) {
        m_inGameAudio->OnRightPageShown();
    }
}

void Notebook::FlipLeft() {
    // An arrow that update() has hidden also blocks the flip, which keeps an in-game reader within
    // the step.
    if (isActive(leftBtn) && m_book) {
        m_book->TurnBack();
    }
}

void Notebook::FlipRight() {
    if (isActive(rightBtn) && m_book) {
        m_book->TurnForward();
    }
}

void Notebook::update() {
    const int page = currentPage();
    if (inGame_) {
        const bool firstSpread = page % 4 == 0;
        setActive(leftBtn, !firstSpread);
        setActive(submitButton, !firstSpread);
        setActive(MeditationDoneText, !firstSpread);
        setActive(rightBtn, firstSpread);
    } else {
        setActive(leftBtn, page != 0);
        setActive(rightBtn, page < LastPage);
    }
    for (std::size_t i = 0; i < circle.size(); ++i) {
        if (auto* dot = circle[i].get()) {
            // Pages 8 to 11 light dot 2.
            dot->setColor(static_cast<int>(i) == page / 4 ? activeColor : disableColor);
        }
    }
}

} // namespace journal

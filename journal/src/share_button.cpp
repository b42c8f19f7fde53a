/*
 * Opens the share sheet with a text, a web address and the newest drawing of the step in view, if
 * it has one. sharing_ is set by the press and cleared by FinishedSharing(), so further presses
 * are ignored while a share is open.
 */
#include "journal/share_button.hpp"

#include "core/game_manager.hpp"
#include "journal/drawing_paths.hpp"
#include "journal/notebook.hpp"
#include "services/share/share_sheet.hpp"

namespace journal {

void ShareButton::Share() {
    if (sharing_) {
        return;
    }
    sharing_ = true;
    startRoutine(StartShare());
}

engine::Routine ShareButton::StartShare() {
    auto& sheet = services::share::ShareSheet::Instance();
    // The deployment's address wins; the scene's stands in where the settings name none.
    const std::string& address = sheet.productAddress().empty() ? m_webPageAddress : sheet.productAddress();
    services::share::ShareContent content{ShareText, address, latestDrawing()};
    const engine::Handle<ShareButton> self(this);
    const bool shown = sheet.Show(std::move(content), [self] {
        if (self) {
            self->FinishedSharing(true);
        }
    });
    // When the sheet doesn't show, sharing_ is cleared here, or the button would stay blocked.
    if (!shown) {
        FinishedSharing(false);
    }
    co_return;
}

void ShareButton::FinishedSharing(bool) {
    sharing_ = false;
}

std::filesystem::path ShareButton::latestDrawing() const {
    auto& game = core::GameManager::Instance();
    const int travel = game.m_currentSelectedTravel;
    // The page open in the notebook decides the step, four pages to each: page 9 gives step 2.
    // Without a notebook it is the selected step.
    const int step = m_notebook ? m_notebook->currentPage() / 4 : game.m_currentSelectedStep;
    const auto& travels = game.GetSaveContext().m_travelSaveDataArray;
    if (travel < 0 || travel >= static_cast<int>(travels.size())) {
        return {};
    }
    const auto& steps = travels[static_cast<std::size_t>(travel)].m_travelStepSaveDataArray;
    if (step < 0 || step >= static_cast<int>(steps.size()) ||
        steps[static_cast<std::size_t>(step)].m_activityImageIndex <= 0) {
        return {};
    }
    // The count is at least 1 here, so the slot is never negative; slots are reused in turn once
    // the count passes imageCountPerTraveMax.
    const int slot = (steps[static_cast<std::size_t>(step)].m_activityImageIndex - 1) %
                     core::GameManager::imageCountPerTraveMax;
    std::string stored;
    if (!game.getTravelStepActivityImagePath(travel, step, slot, stored)) {
        return {};
    }
    return trustedDrawingFile(stored, travel, step, slot).value_or(std::filesystem::path{});
}

} // namespace journal

/*
 * Finds the travel that holds the most recently written drawing, by comparing the file times of
 * the newest drawing of each step. Gives nullopt when no step has a readable file.
 */
#include "journal/latest_drawing.hpp"

#include "core/game_manager.hpp"
#include "journal/drawing_paths.hpp"

#include <filesystem>

namespace journal {

std::optional<int> travelOfLatestDrawing() {
    auto& game = core::GameManager::Instance();
    const auto& travels = game.GetSaveContext().m_travelSaveDataArray;
    std::optional<int> latest;
    std::filesystem::file_time_type newest{};
    for (int t = 0; t < core::TravelCount && t < static_cast<int>(travels.size()); ++t) {
        const auto& steps = travels[static_cast<std::size_t>(t)].m_travelStepSaveDataArray;
        for (int s = 0; s < static_cast<int>(steps.size()); ++s) {
            const int count = steps[static_cast<std::size_t>(s)].m_activityImageIndex;
            // Slots are reused in turn: with N slots, count N + 1 gives slot 0. A count of 0 gives
            // -1, which the test below discards.
            const int slot = (count - 1) % core::GameManager::imageCountPerTraveMax;
            std::string stored;
            if (count <= 0 || !game.getTravelStepActivityImagePath(t, s, slot, stored)) {
                continue;
            }
            const auto file = trustedDrawingFile(stored, t, s, slot);
            std::error_code ec;
            const auto written =
                file ? std::filesystem::last_write_time(*file, ec) : std::filesystem::file_time_type{};
            // A missing file sets ec and is skipped; on equal times the earlier travel stays.
            if (file && !ec && (!latest || written > newest)) {
                latest = t;
                newest = written;
            }
        }
    }
    return latest;
}

} // namespace journal

/*
 * Builds the relative path of a drawing from its travel, step and slot numbers. A path read from
 * storage becomes a full path only when it equals the one built from the same numbers.
 */
#include "journal/drawing_paths.hpp"

#include "core/game_manager.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"

namespace journal {

namespace fs = std::filesystem;

fs::path travelFolder(int travel) {
    return fs::path(ActivityScreenshotsRoot) / ("travel_" + std::to_string(travel));
}

fs::path travelStepFolder(int travel, int step) {
    return travelFolder(travel) / ("travelStep_" + std::to_string(step));
}

fs::path drawingRelativePath(int travel, int step, int slot) {
    return travelStepFolder(travel, step) / ("activityImage_" + std::to_string(slot) + ".png");
}

std::optional<fs::path> trustedDrawingFile(const std::string& stored, int travel, int step, int slot) {
    // Both tests are needed: the range check rejects numbers outside the layout, and the exact
    // string comparison rejects absolute paths, ".." and another slot's file.
    const bool inRange = travel >= 0 && travel < core::TravelCount && step >= 0 && step < 8 && slot >= 0 &&
                         slot < core::GameManager::imageCountPerTraveMax;
    if (!inRange || stored != drawingRelativePath(travel, step, slot).string()) {
        engine::Log::warning("Drawing path ignored (not in the drawings folder layout): \"" + stored + "\"");
        return std::nullopt;
    }
    return engine::Platform::persistentDataPath() / stored;
}

} // namespace journal

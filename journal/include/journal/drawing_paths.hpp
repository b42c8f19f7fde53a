#pragma once
// Where drawings live under the persistent data folder:
//   ActivityScreenshots/travel_T/travelStep_S/activityImage_K.png
// and the one rule for reading a path back from the save file: it is trusted only when it is
// exactly the path of its own travel, step and slot in that layout. Anything else (an absolute
// path, "..", another folder or name) is refused with one log line and never read.

#include <filesystem>
#include <optional>
#include <string>

namespace journal {

inline constexpr const char* ActivityScreenshotsRoot = "ActivityScreenshots";

std::filesystem::path travelFolder(int travel);               // relative
std::filesystem::path travelStepFolder(int travel, int step); // relative
std::filesystem::path drawingRelativePath(int travel, int step, int slot);

// The file under the data folder for a stored path, or nullopt (logged) when the stored path is
// not the layout's path of (travel, step, slot).
std::optional<std::filesystem::path> trustedDrawingFile(const std::string& stored, int travel, int step,
                                                        int slot);

} // namespace journal

#pragma once
// Every debug-log text of the package delivery, in one place so tests can name them.

#include <string_view>

namespace content {

namespace dlclog {

inline constexpr std::string_view SceneNotFound = "Scene not found!";
inline constexpr std::string_view UnknownDlcId = "Unknown Dlc id...";
inline constexpr std::string_view StartAmorce = "Start AsyncDlcAmorceDownload";
inline constexpr std::string_view EndAmorce = "End AsyncDlcAmorceDownload";
inline constexpr std::string_view StartFull = "Start AsyncDlcFullDownload";
inline constexpr std::string_view EndFull = "End AsyncDlcFullDownload";
inline constexpr std::string_view StartDownloading = "Start downloading : ";
inline constexpr std::string_view StillDownloading = "Still downloading : ";
inline constexpr std::string_view SillDownloading = "Sill downloading : "; // the first half's audio poll
inline constexpr std::string_view FailedDownloading = "Failed downloading : ";
inline constexpr std::string_view ServiceError =
    "Error encountered ***. Message:'{0}' when writing an object : ";
inline constexpr std::string_view OtherError =
    "Unknown encountered on server. Message:'{0}' when writing an object :";
inline constexpr std::string_view StoppedBeforeEnd = " stopped before the end"; // after the routine's name
inline constexpr std::string_view AmorceNotAvailable = "Amorce Dlc Data not available!";
inline constexpr std::string_view FullNotAvailable = "Full Dlc Data not available!";
inline constexpr std::string_view Abandoned = "Download abandoned, fewer than "; // then rate, window, file
inline constexpr std::string_view AudioDoesNotLoad =
    " does not load; the file is removed so the next download fetches it again";

} // namespace dlclog

} // namespace content

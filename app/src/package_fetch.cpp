/*
 * Checks one package's delivery from start to verdict in a coroutine. It looks the package up in
 * the catalogue, requests each half in turn and polls once a second with a progress line. Both
 * paths close through end, which sets the flags that finished and succeeded return and may quit
 * the application.
 */
#include "package_fetch.hpp"

#include "content/dlc_manager.hpp"

#include <cstdio>

using namespace content;

namespace app {

void PackageFetch::start() {
    startRoutine(fetch());
}

void PackageFetch::end(bool succeeded) {
    finished_ = true;
    succeeded_ = succeeded;
    if (m_quitWhenDone) {
        engine::Platform::quit();
    }
}

engine::Routine PackageFetch::fetch() {
    DLCManager& dlc = DLCManager::Instance();
    DlcData* data = dlc.getDlcData(m_dlcId);
    if (!data) {
        engine::Log::error("No package " + m_dlcId + " in the catalogue");
        end(false);
        co_return;
    }
    const std::string id = m_dlcId;
    auto report = [&](const char* half, float percent) {
        char line[160];
        std::snprintf(line, sizeof line, "Package %s (%s) %s half: %.0f%%", data->m_localizeName.c_str(),
                      id.c_str(), half, percent);
        engine::Log::info(line);
    };
    dlc.DownloadAmorceDlcData(id);
    // Ready ends the wait with success, and a state of E_NONE ends it too, so readiness is read
    // again after the loop to tell which it was.
    while (!dlc.IsDlcAmorceReady(id) && data->m_dlcAmorceState != DlcState::E_NONE) {
        report("first", data->m_amorceDowloadProgress);
        co_await engine::WaitForSeconds{1};
    }
    const bool amorce = dlc.IsDlcAmorceReady(id);
    // The full half is requested even when the first one failed, so one run reports on both.
    dlc.DownloadFullDlcData(id);
    while (!dlc.IsDlcFullReady(id) && data->m_dlcFullState != DlcState::E_NONE) {
        report("full", data->m_fullDowloadProgress);
        co_await engine::WaitForSeconds{1};
    }
    const bool full = dlc.IsDlcFullReady(id);
    engine::Log::write(amorce && full ? engine::LogLevel::Info : engine::LogLevel::Error,
                       std::string("Package ") + data->m_localizeName + ": first half " +
                           (amorce ? "ready" : "failed") + ", full half " + (full ? "ready" : "failed"));
    end(amorce && full);
}

} // namespace app

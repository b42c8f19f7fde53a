/*
 * Wait conditions that ask the manager for a half's state at each call: waiting ends at E_READY,
 * and E_NONE counts as failed.
 */
#include "content/dlc_waiters.hpp"

#include "content/dlc_manager.hpp"

namespace content {

bool WaitForDLCAmorceDataReady::keepWaiting() {
    return !DLCManager::Instance().IsDlcAmorceReady(m_dlcId);
}

bool WaitForDLCAmorceDataReady::hasFailed() const {
    return DLCManager::Instance().HasAmorceFailed(m_dlcId);
}

bool WaitForDLCFullDataReady::keepWaiting() {
    return !DLCManager::Instance().IsDlcFullReady(m_dlcId);
}

bool WaitForDLCFullDataReady::hasFailed() const {
    return DLCManager::Instance().HasFullFailed(m_dlcId);
}

} // namespace content

// Making a downloaded half audible, and unloading the package banks.

#include "content/dlc_manager.hpp"
#include "dlc_log_texts.hpp"
#include "engine/log.hpp"
#include "services/sound.hpp"

namespace content {

void DLCManager::loadHalfSound(const DlcData& data, Half half) {
    services::Sound::addBasePath(packageFolder(data.m_dlcDataId));
    services::Sound::loadFilePackage(half == Half::Amorce ? data.m_audioDataAmorceFilename
                                                          : data.m_audioDataFullFilename);
    services::Sound::loadBank(half == Half::Amorce ? data.m_soundAmorceBankname : data.m_soundFullBankname);
}

void DLCManager::LoadSoundAmorce(const std::string& dlcId) {
    if (!CheckLocalAmorceDlcData(dlcId)) {
        engine::Log::info(dlclog::AmorceNotAvailable);
        return;
    }
    loadHalfSound(*getDlcData(dlcId), Half::Amorce);
}

void DLCManager::LoadSoundFull(const std::string& dlcId, bool forceLoad) {
    const bool present = CheckLocalFullDlcData(dlcId);
    const DlcData* data = getDlcData(dlcId);
    if (data && (present || forceLoad)) {
        loadHalfSound(*data, Half::Full);
    } else {
        engine::Log::info(dlclog::FullNotAvailable);
    }
}

void DLCManager::UnloadAllDLCSoundBank() {
    for (const DlcData* d : m_dlcOrder) {
        services::Sound::unloadBank(d->m_soundAmorceBankname);
        services::Sound::unloadBank(d->m_soundFullBankname);
    }
}

} // namespace content

// Making a downloaded half audible, and unloading the package banks.

#include "content/dlc_manager.hpp"
#include "dlc_log_texts.hpp"
#include "engine/log.hpp"
#include "services/sound.hpp"

namespace content {

// Returns true only when both the file package and the bank load. If either fails while an audio
// engine exists and the file is on disk, the file is deleted and the half goes back to E_NONE.
bool DLCManager::loadHalfSound(const DlcData& data, Half half) {
    const bool amorce = half == Half::Amorce;
    const std::string& package = amorce ? data.m_audioDataAmorceFilename : data.m_audioDataFullFilename;
    const std::string& bank = amorce ? data.m_soundAmorceBankname : data.m_soundFullBankname;
    const auto folder = packageFolder(data.m_dlcDataId);
    services::Sound::addBasePath(folder);
    // Both are asked for, as the middleware expects, whatever the first answers.
    const bool packageLoaded = services::Sound::loadFilePackage(package);
    const bool bankLoaded = services::Sound::loadBank(bank);
    const bool loaded = packageLoaded && bankLoaded;
    std::error_code ec;
    const auto file = folder / package;
    // Without an audio engine there is nothing to judge the file by.
    if (loaded || !services::Sound::engine() || !std::filesystem::exists(file, ec)) {
        return loaded;
    }
    engine::Log::error("Audio package " + file.string() + " or its bank " + bank +
                       std::string(dlclog::AudioDoesNotLoad));
    // The full half's download skips files that exist, so a bad one left here would never be
    // fetched again.
    std::filesystem::remove(file, ec);
    // The parameter is const, so the state is changed through the manager's own entry.
    // downloadHalf reads this E_NONE after loading and ends the half as stopped.
    if (DlcData* d = getDlcData(data.m_dlcDataId)) {
        (amorce ? d->m_dlcAmorceState : d->m_dlcFullState) = DlcState::E_NONE;
    }
    return false;
}

void DLCManager::LoadSoundAmorce(const std::string& dlcId) {
    if (!CheckLocalAmorceDlcData(dlcId)) {
        engine::Log::info(dlclog::AmorceNotAvailable);
        return;
    }
    loadHalfSound(*getDlcData(dlcId), Half::Amorce);
}

// forceLoad overrides a failed local check, but an id with no catalogue entry still loads nothing.
void DLCManager::LoadSoundFull(const std::string& dlcId, bool forceLoad) {
    const bool present = CheckLocalFullDlcData(dlcId);
    const DlcData* data = getDlcData(dlcId);
    if (data && (present || forceLoad)) {
        loadHalfSound(*data, Half::Full);
    } else {
        engine::Log::info(dlclog::FullNotAvailable);
    }
}

// Asks for both banks of each listed package, whether or not they were loaded. File packages and
// base paths are left in place.
void DLCManager::UnloadAllDLCSoundBank() {
    for (const DlcData* d : m_dlcOrder) {
        services::Sound::unloadBank(d->m_soundAmorceBankname);
        services::Sound::unloadBank(d->m_soundFullBankname);
    }
}

} // namespace content

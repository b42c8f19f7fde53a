/*
 * Keeps the list of downloadable packages and the local state of each one's two halves, amorce and
 * full. init() fills a dictionary that owns the entries and an ordered list of raw pointers into
 * it, and the lookups go through these two. The local checks move a half to E_READY once its files
 * are on disk and its bundle is open; the ready, failed and downloading queries then read only
 * that state. Deleting a package stops its downloads, closes its bundles, removes its files and
 * returns both halves to E_NONE. The storage client and its credentials are built on first use.
 */
#include "content/dlc_manager.hpp"

#include "dlc_catalogue.hpp"
#include "dlc_log_texts.hpp"
#include "engine/application.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/world.hpp"
#include "services/storage/dispatcher.hpp"

namespace content {

namespace {

// A function-local static is built on first call, so the order in which source files initialise
// does not matter. Holding a pointer lets ResetForTests destroy the manager and Instance() build a
// new one.
std::unique_ptr<DLCManager>& instanceSlot() {
    static std::unique_ptr<DLCManager> slot;
    return slot;
}

} // namespace

// Clears only the progress figures and stall timers of both halves; their states and open bundles
// stay as they are.
void DlcData::ResetInfo() {
    m_amorceDowloadProgress = 0;
    m_fullDowloadProgress = 0;
    m_previousAmorceDowloadProgress = 0;
    m_previousFullDowloadProgress = 0;
    m_amorceDowloadStallTimer = 0;
    m_fullDowloadStallTimer = 0;
}

DLCManager& DLCManager::Instance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new DLCManager());
    }
    return *slot;
}

// Routines are stopped and bundles unloaded while the entries still exist. References obtained
// from Instance() before this call dangle afterwards.
void DLCManager::ResetForTests() {
    auto& slot = instanceSlot();
    if (!slot) {
        return;
    }
    for (auto* host :
         {slot->m_amorceDataDownloadParentCalled.get(), slot->m_fullDataDownloadParentCalled.get()}) {
        if (host) {
            host->stopAllRoutines();
        }
    }
    for (DlcData* d : slot->m_dlcOrder) {
        for (auto* bundle : {&d->m_amorceAssetBundle, &d->m_fullAssetBundle}) {
            if (*bundle) {
                (*bundle)->unload(true);
            }
        }
    }
    slot.reset();
}

// --- catalogue -------------------------------------------------------------------------------------

void DLCManager::init() {
    // Entries are added once, so pointers handed out by getDlcData stay valid on later calls.
    if (m_isInit) {
        return;
    }
    m_useStagingData = false;
    for (auto& entry : BuildDlcCatalogue()) {
        addEntry(std::move(entry));
    }
    m_isInit = true;
}

void DLCManager::addEntry(DlcData data) {
    auto owned = std::make_unique<DlcData>(std::move(data));
    // Taken before the move below; the entry lives on the heap, so its address stays the same when
    // ownership passes to the dictionary.
    DlcData* raw = owned.get();
    // For a duplicate id emplace inserts nothing: the first entry wins, the order list is not
    // extended, and raw must not be used after that.
    if (m_dlcDict.emplace(raw->m_dlcDataId, std::move(owned)).second) {
        m_dlcOrder.push_back(raw);
    }
}

DlcData* DLCManager::getDlcData(std::string_view dlcId) {
    auto it = m_dlcDict.find(dlcId);
    return it == m_dlcDict.end() ? nullptr : it->second.get();
}

DlcData* DLCManager::getDlcData(int index) {
    // The range check comes before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= getDlcCount()) {
        return nullptr;
    }
    return m_dlcOrder[static_cast<std::size_t>(index)];
}

// Available means listed in the catalogue; it says nothing about files on disk.
bool DLCManager::IsDlcAvailable(std::string_view dlcId) const {
    return m_dlcDict.find(dlcId) != m_dlcDict.end();
}

std::string DLCManager::getLocalizedName(std::string_view dlcId) const {
    auto it = m_dlcDict.find(dlcId);
    return it == m_dlcDict.end() ? "N/D" : it->second->m_localizeName;
}

// Two different misses: an unknown id logs and gives an empty string, while a scene type outside 0
// to TypeOfSceneCount - 1 gives nullopt.
std::optional<std::string> DLCManager::getStringOfTheScene(std::string_view dlcId, TypeOfScene type) const {
    auto it = m_dlcDict.find(dlcId);
    if (it == m_dlcDict.end()) {
        engine::Log::info(dlclog::SceneNotFound);
        return std::string();
    }
    const int kind = static_cast<int>(type);
    if (kind < 0 || kind >= TypeOfSceneCount) {
        return std::nullopt;
    }
    return it->second->m_typeOfSceneArray[static_cast<std::size_t>(kind)];
}

std::string DLCManager::getScenePathInAmorceBundle(std::string_view, std::string_view) const {
    return {}; // travel scenes load by their plain names once the first half's bundle is open
}

// With m_useStagingData false, as init() leaves it, the result is "ulo-android-production-en".
std::string DLCManager::getBaseAppId() const {
    return std::string("ulo-android-") + (m_useStagingData ? "staging" : "production") + "-en";
}

// --- storage ---------------------------------------------------------------------------------------

void DLCManager::setStorageSettings(const services::storage::StorageSettings& settings) {
    m_storageSettings = settings;
    IdentityPoolId = settings.identityPoolId;
    IdentityRegion = settings.identityRegion;
    StorageRegion = settings.storageRegion;
    // Both objects were built from the old settings; dropping them makes the next Client() call
    // rebuild them from the new ones. References returned earlier by Client() or Credentials()
    // become invalid here.
    m_credentials.reset();
    m_client.reset();
}

void DLCManager::connectCloud() {
    auto* app = engine::Application::current();
    // The flag alone is not enough: if the dispatcher has gone since the last connection, it is
    // attached again. Without a running application nothing happens and a later call can still
    // connect.
    if (!app || (m_isconnected && services::storage::Dispatcher::current())) {
        return;
    }
    services::storage::Dispatcher::attach(*app);
    m_isconnected = true;
}

const services::storage::AnonymousIdentityCredentials& DLCManager::Credentials() {
    if (!m_credentials) {
        m_credentials =
            std::make_unique<services::storage::AnonymousIdentityCredentials>(IdentityPoolId, IdentityRegion);
    }
    return *m_credentials;
}

services::storage::StorageClient& DLCManager::Client() {
    if (!m_client) {
        auto settings = m_storageSettings;
        // The public StorageRegion field overrides the copied settings, so a change to it counts
        // only until the client is first built.
        settings.storageRegion = StorageRegion;
        m_client = std::make_unique<services::storage::StorageClient>(Credentials(), settings);
    }
    return *m_client;
}

float DLCManager::getDownloadPercentage(std::string_view fileName) const {
    const auto* dispatcher = services::storage::Dispatcher::current();
    return dispatcher ? dispatcher->progressOf(fileName) : 0.0f;
}

void DLCManager::LogRequestsInFlight() const {
    if (const auto* dispatcher = services::storage::Dispatcher::current()) {
        dispatcher->logRequestsInFlight();
    }
}

// --- local state -----------------------------------------------------------------------------------

std::filesystem::path DLCManager::packageFolder(std::string_view dlcId) const {
    return engine::Platform::persistentDataPath() / std::string(dlcId);
}

// Opens a half's bundle once; a handle already set is kept and the file is not read again. On
// failure the handle stays empty.
bool DLCManager::openBundle(DlcData& data, Half half) {
    auto& handle = half == Half::Amorce ? data.m_amorceAssetBundle : data.m_fullAssetBundle;
    if (handle) {
        return true;
    }
    const std::string& name = half == Half::Amorce ? data.m_bundleAmorceFileName : data.m_bundleFullFileName;
    const auto file = packageFolder(data.m_dlcDataId) / name;
    handle = engine::AssetBundle::loadFromFile(file);
    if (handle) {
        return true;
    }
    // A refused bundle is of no use; removing it lets the next download fetch it again.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return false;
}

// Decides whether a half is usable from disk and, if so, marks it E_READY. Any failed check
// returns false and leaves the state unchanged.
bool DLCManager::checkLocal(const std::string& dlcId, Half half) {
    const auto folder = packageFolder(dlcId);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return false;
    }
    DlcData* data = getDlcData(dlcId);
    if (!data) {
        return false;
    }
    DlcState& state = half == Half::Amorce ? data->m_dlcAmorceState : data->m_dlcFullState;
    // A ready half is accepted without looking at its files again, so code that removes them must
    // also reset the state.
    if (state == DlcState::E_READY) {
        return true;
    }
    const std::string& bundle =
        half == Half::Amorce ? data->m_bundleAmorceFileName : data->m_bundleFullFileName;
    const std::string& audio =
        half == Half::Amorce ? data->m_audioDataAmorceFilename : data->m_audioDataFullFilename;
    // An empty name means this half has no bundle, so the check is skipped. Otherwise the bundle
    // and its ".manifest" must both exist.
    if (!bundle.empty() && (!std::filesystem::exists(folder / bundle, ec) ||
                            !std::filesystem::exists(folder / (bundle + ".manifest"), ec))) {
        return false;
    }
    if (!audio.empty() && !std::filesystem::exists(folder / audio, ec)) {
        return false;
    }
    // Opening comes last, after the cheap existence checks, because a bundle that does not load is
    // deleted.
    if (!bundle.empty() && !openBundle(*data, half)) {
        return false;
    }
    state = DlcState::E_READY;
    return true;
}

bool DLCManager::CheckLocalAmorceDlcData(const std::string& dlcId) {
    return checkLocal(dlcId, Half::Amorce);
}

bool DLCManager::CheckLocalFullDlcData(const std::string& dlcId) {
    return checkLocal(dlcId, Half::Full);
}

// An unknown id gives E_NONE without a log line, so callers cannot tell it from a known half in
// that state.
DlcState DLCManager::getAmorceDlcState(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    return d ? d->m_dlcAmorceState : DlcState::E_NONE;
}

DlcState DLCManager::getFullDlcState(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    return d ? d->m_dlcFullState : DlcState::E_NONE;
}

bool DLCManager::IsDlcAmorceReady(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    if (!d) {
        engine::Log::info(dlclog::UnknownDlcId);
        return false;
    }
    return d->m_dlcAmorceState == DlcState::E_READY;
}

bool DLCManager::IsDlcFullReady(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    if (!d) {
        engine::Log::info(dlclog::UnknownDlcId);
        return false;
    }
    return d->m_dlcFullState == DlcState::E_READY;
}

// Failure is read from E_NONE alone, so a half that was reset or deleted also answers true. An
// unknown id answers false.
bool DLCManager::HasAmorceFailed(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    if (!d) {
        engine::Log::info(dlclog::UnknownDlcId);
        return false;
    }
    return d->m_dlcAmorceState == DlcState::E_NONE;
}

bool DLCManager::HasFullFailed(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    if (!d) {
        engine::Log::info(dlclog::UnknownDlcId);
        return false;
    }
    return d->m_dlcFullState == DlcState::E_NONE;
}

// Looks only at the package named by m_currentlyDownloadedDlcId; either half in E_LOADING is
// enough.
bool DLCManager::IsSomethingDownloading() {
    const DlcData* d = getDlcData(m_currentlyDownloadedDlcId);
    return d && (d->m_dlcAmorceState == DlcState::E_LOADING || d->m_dlcFullState == DlcState::E_LOADING);
}

// Changes the state only. An open bundle stays open, and a later local check can make the half
// ready again from the files on disk.
void DLCManager::ResetDlcAmorceDataState(std::string_view dlcId) {
    if (DlcData* d = getDlcData(dlcId)) {
        d->m_dlcAmorceState = DlcState::E_NONE;
    }
}

void DLCManager::ResetDlcFullDataState(std::string_view dlcId) {
    if (DlcData* d = getDlcData(dlcId)) {
        d->m_dlcFullState = DlcState::E_NONE;
    }
}

namespace {

// Lists the names used for both measuring and deleting, so the two cover the same files. A bundle
// "a" adds "a" and "a.manifest"; empty names are skipped.
std::vector<std::string> packageFiles(const DlcData& d) {
    std::vector<std::string> files;
    for (const auto* bundle : {&d.m_bundleAmorceFileName, &d.m_bundleFullFileName}) {
        if (!bundle->empty()) {
            files.push_back(*bundle);
            files.push_back(*bundle + ".manifest");
        }
    }
    for (const auto* audio : {&d.m_audioDataAmorceFilename, &d.m_audioDataFullFilename}) {
        if (!audio->empty()) {
            files.push_back(*audio);
        }
    }
    return files;
}

} // namespace

int DLCManager::getDlcSizeInByte(std::string_view dlcId) {
    const DlcData* d = getDlcData(dlcId);
    if (!d) {
        return 0;
    }
    std::uintmax_t total = 0;
    for (const auto& file : packageFiles(*d)) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(packageFolder(dlcId) / file, ec);
        // On error file_size returns the largest uintmax_t value, so a missing file must be left
        // out of the sum.
        if (!ec) {
            total += size;
        }
    }
    // The result is in whole millions of bytes, rounded down: 2,600,000 bytes give 2, and anything
    // under 1,000,000 gives 0.
    return static_cast<int>(total / 1000000);
}

void DLCManager::DeleteDlcData(std::string_view dlcId) {
    DlcData* d = getDlcData(dlcId);
    if (!d) {
        return;
    }
    // A download still running would write its next file into the emptied folder.
    StopDlcDownloads(dlcId);
    for (auto* bundle : {&d->m_amorceAssetBundle, &d->m_fullAssetBundle}) {
        if (*bundle) {
            (*bundle)->unload(true);
            // openBundle takes a set handle as an open bundle, so an unloaded one must not stay
            // behind.
            bundle->reset();
        }
    }
    for (const auto& file : packageFiles(*d)) {
        std::error_code ec;
        // Removing a file that does not exist is no error, so a partly downloaded package is
        // deleted without warnings.
        std::filesystem::remove(packageFolder(dlcId) / file, ec);
        if (ec) {
            engine::Log::warning("Cannot delete " + (packageFolder(dlcId) / file).string() + ": " +
                                 ec.message());
        }
    }
    // Reset even when a file could not be removed; otherwise checkLocal would keep answering true
    // from the old state.
    d->m_dlcAmorceState = DlcState::E_NONE;
    d->m_dlcFullState = DlcState::E_NONE;
}

} // namespace content

#pragma once
// The package catalogue, the download of each package half and its local state, and the audio
// loading of a half. One instance, made on first use; main thread only.
//
// Catalogue: init() fills the fixed table of 42 packages (7 travels, 35 timer soundscapes) in
// catalogue order; lookups by identifier or by position.
//
// Downloads: DownloadAmorceDlcData / DownloadFullDlcData start a routine on the persistent
// "CoroutineLoader" host that fetches the half's files one after another from
// getBaseAppId() + "/" + id + "/" + file name and writes them to persistent data folder/id/.
// A file is written under a temporary name and renamed into place only once complete. A fetch
// that brings fewer than m_dlcMinimumBytesPerSec bytes a second over the last
// m_dlcStallTimeOutInSec seconds is abandoned and its half fails (E_NONE), whether or not the
// server announced a size. A half whose audio package or bank does not load has failed too: the
// package file is removed so the next download fetches it again. A stop resets the half of the
// package whose routine it stopped.
//
// Audio: LoadSoundAmorce / LoadSoundFull add the package folder to the audio base paths and load
// the half's file package and bank; UnloadAllDLCSoundBank unloads every package bank.

#include "content/dlc_data.hpp"
#include "content/dlc_state.hpp"
#include "content/type_of_scene.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/routine.hpp"
#include "services/storage/credentials.hpp"
#include "services/storage/settings.hpp"
#include "services/storage/storage_client.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

class DLCManager {
public:
    using DlcState = content::DlcState;

    static DLCManager& Instance();
    // Back to a new process: routines stopped, bundles unloaded, an empty catalogue (tests).
    static void ResetForTests();

    // --- catalogue -------------------------------------------------------------------------------
    void init();
    DlcData* getDlcData(std::string_view dlcId);
    DlcData* getDlcData(int index);
    int getDlcCount() const { return static_cast<int>(m_dlcOrder.size()); }
    bool IsDlcAvailable(std::string_view dlcId) const;
    std::string getLocalizedName(std::string_view dlcId) const; // "N/D" when unknown
    // Null for kinds without a scene; "" (and "Scene not found!") for an unknown identifier.
    std::optional<std::string> getStringOfTheScene(std::string_view dlcId, TypeOfScene type) const;
    std::string getScenePathInAmorceBundle(std::string_view dlcId, std::string_view sceneName) const;
    std::string getBaseAppId() const;

    // --- storage ---------------------------------------------------------------------------------
    // Deployment settings (endpoint, identity pool, regions); the client is made again with them.
    void setStorageSettings(const services::storage::StorageSettings& settings);
    const services::storage::StorageSettings& storageSettings() const { return m_storageSettings; }
    // Once per run: attaches the storage client's per-frame dispatcher to the application.
    void connectCloud();
    services::storage::StorageClient& Client();
    const services::storage::AnonymousIdentityCredentials& Credentials();

    // --- download and local state ----------------------------------------------------------------
    void DownloadAmorceDlcData(const std::string& dlcId);
    void DownloadFullDlcData(const std::string& dlcId);
    void StopAmorceDataDownload();
    void StopFullDataDownload();
    // Stops both halves' downloads of this package at once, whichever was started last: their
    // requests in flight are dropped (no file of theirs is written afterwards) and the halves that
    // were downloading return to E_NONE. Halves already on the device keep their state.
    void StopDlcDownloads(std::string_view dlcId);
    bool CheckLocalAmorceDlcData(const std::string& dlcId);
    bool CheckLocalFullDlcData(const std::string& dlcId);
    DlcState getAmorceDlcState(std::string_view dlcId);
    DlcState getFullDlcState(std::string_view dlcId);
    bool IsDlcAmorceReady(std::string_view dlcId);
    bool IsDlcFullReady(std::string_view dlcId);
    bool HasAmorceFailed(std::string_view dlcId);
    bool HasFullFailed(std::string_view dlcId);
    bool IsSomethingDownloading();
    void ResetDlcAmorceDataState(std::string_view dlcId);
    void ResetDlcFullDataState(std::string_view dlcId);
    float getDownloadPercentage(std::string_view fileName) const; // 0 to 1
    int getDlcSizeInByte(std::string_view dlcId);                 // whole megabytes
    // Stops the package's downloads first (StopDlcDownloads), so nothing is written after it.
    void DeleteDlcData(std::string_view dlcId);
    // Writes the storage client's requests in flight to the debug log.
    void LogRequestsInFlight() const;

    // --- audio -----------------------------------------------------------------------------------
    void LoadSoundAmorce(const std::string& dlcId);
    void LoadSoundFull(const std::string& dlcId, bool forceLoad);
    void UnloadAllDLCSoundBank();

    // --- fields ----------------------------------------------------------------------------------
    bool m_isInit = false;
    bool m_useStagingData = false;
    float m_dlcStallTimeOutInSec = 120;
    float m_dlcMinimumBytesPerSec = 1024; // a fetch slower than this over the time-out is abandoned
    std::string IdentityPoolId;
    std::string IdentityRegion = "us-east-1";
    std::string StorageRegion = "us-east-1";
    engine::RoutineHandle m_fullDataDownloadRoutine;
    engine::RoutineHandle m_amorceDataDownloadRoutine;
    engine::Handle<engine::Component> m_fullDataDownloadParentCalled;
    engine::Handle<engine::Component> m_amorceDataDownloadParentCalled;
    std::string m_currentlyDownloadedDlcId;
    bool m_isconnected = false;

private:
    enum class Half { Amorce, Full };
    struct Fetch;
    struct FetchFile;

    DLCManager() = default;
    void addEntry(DlcData data);
    bool checkLocal(const std::string& dlcId, Half half);
    void startDownload(const std::string& dlcId, Half half);
    void stopDownload(Half half);
    bool openBundle(DlcData& data, Half half);
    // False (the package file removed, the half E_NONE) when the package or its bank does not load.
    bool loadHalfSound(const DlcData& data, Half half);
    engine::Routine AsyncDlcAmorceDownload(std::string dlcId);
    engine::Routine AsyncDlcFullDownload(std::string dlcId);
    engine::Routine downloadHalf(std::string dlcId, Half half);
    engine::Routine fetchFile(FetchFile file, std::shared_ptr<bool> stopped);
    void issueFetch(const FetchFile& file, const std::shared_ptr<Fetch>& fetch);
    void onFetched(const FetchFile& file, Fetch& fetch, const services::storage::GetObjectResult& result);
    void failHalf(const std::string& dlcId, Half half);
    void endStopped(const std::string& dlcId, std::string_view routineName);
    std::filesystem::path packageFolder(std::string_view dlcId) const;

    std::map<std::string, std::unique_ptr<DlcData>, std::less<>> m_dlcDict;
    std::vector<DlcData*> m_dlcOrder; // the order entries were added
    std::string m_amorceRoutineDlcId; // the package of the last started first-half routine
    std::string m_fullRoutineDlcId;   // and of the full-half one
    // Every package's own routines and the fetch each waits on: a newer download of another
    // package replaces the handles above, not these.
    struct PackageDownloads {
        engine::Handle<engine::Component> host;
        engine::RoutineHandle amorce, full;
        std::weak_ptr<Fetch> amorceFetch, fullFetch;
    };
    std::map<std::string, PackageDownloads, std::less<>> m_packageDownloads;
    services::storage::StorageSettings m_storageSettings;
    std::unique_ptr<services::storage::AnonymousIdentityCredentials> m_credentials;
    std::unique_ptr<services::storage::StorageClient> m_client;
};

} // namespace content

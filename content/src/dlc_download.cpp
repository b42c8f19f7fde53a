// The download routines of a package half and the fetch of one file.

#include "content/coroutine_loader.hpp"
#include "content/dlc_manager.hpp"
#include "dlc_log_texts.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/time.hpp"
#include "services/storage/dispatcher.hpp"
#include "services/storage/errors.hpp"

namespace content {

namespace {

constexpr float kThird = 33.33f;
constexpr float kBundleBase = 0.0f;
constexpr float kManifestBase = 33.33f;
constexpr float kAudioBase = 66.66f;

std::string text(std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
}

} // namespace

struct DLCManager::FetchFile {
    std::string dlcId;
    Half half = Half::Amorce;
    std::string fileName;      // object key and local file name
    std::string logName;       // the name the start, poll and failure lines give
    std::string_view pollText; // "Still downloading : " or "Sill downloading : "
    float base = 0;
};

struct DLCManager::Fetch {
    bool done = false;
    bool cancelled = false; // no callback is wanted any more
    services::storage::RequestId request = 0;
};

namespace {

// A stopped routine is destroyed mid-fetch: its request in flight goes with it.
template <class F>
struct CancelOnExit {
    std::shared_ptr<F> fetch;
    ~CancelOnExit() {
        if (fetch && !fetch->done) {
            fetch->cancelled = true;
            if (auto* d = services::storage::Dispatcher::current(); d && fetch->request != 0) {
                d->cancel(fetch->request);
            }
        }
    }
};

} // namespace

void DLCManager::DownloadAmorceDlcData(const std::string& dlcId) {
    startDownload(dlcId, Half::Amorce);
}

void DLCManager::DownloadFullDlcData(const std::string& dlcId) {
    startDownload(dlcId, Half::Full);
}

void DLCManager::startDownload(const std::string& dlcId, Half half) {
    CoroutineLoader* host = CoroutineLoader::GetOrCreate();
    if (engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable ||
        !IsDlcAvailable(dlcId) || checkLocal(dlcId, half)) {
        return;
    }
    DlcData* data = getDlcData(dlcId);
    DlcState& state = half == Half::Amorce ? data->m_dlcAmorceState : data->m_dlcFullState;
    if (state == DlcState::E_LOADING) {
        return;
    }
    state = DlcState::E_LOADING;
    m_currentlyDownloadedDlcId = dlcId;
    std::error_code ec;
    std::filesystem::create_directories(packageFolder(dlcId), ec);
    if (ec || !host) {
        engine::Log::error("Cannot start the download of " + dlcId + ": " +
                           (ec ? ec.message() : std::string("no world to run it")));
        state = DlcState::E_NONE;
        return;
    }
    auto& parent = half == Half::Amorce ? m_amorceDataDownloadParentCalled : m_fullDataDownloadParentCalled;
    auto& routine = half == Half::Amorce ? m_amorceDataDownloadRoutine : m_fullDataDownloadRoutine;
    parent = host; // set first: the routine runs at once until its first wait
    routine = host->startRoutine(half == Half::Amorce ? AsyncDlcAmorceDownload(dlcId)
                                                      : AsyncDlcFullDownload(dlcId));
}

void DLCManager::StopAmorceDataDownload() {
    if (auto* host = m_amorceDataDownloadParentCalled.get()) {
        host->stopRoutine(m_amorceDataDownloadRoutine);
    }
    ResetDlcAmorceDataState(m_currentlyDownloadedDlcId);
}

void DLCManager::StopFullDataDownload() {
    if (auto* host = m_fullDataDownloadParentCalled.get()) {
        host->stopRoutine(m_fullDataDownloadRoutine);
    }
    ResetDlcFullDataState(m_currentlyDownloadedDlcId);
}

void DLCManager::failHalf(const std::string& dlcId, Half half) {
    if (DlcData* d = getDlcData(dlcId)) {
        (half == Half::Amorce ? d->m_dlcAmorceState : d->m_dlcFullState) = DlcState::E_NONE;
        (half == Half::Amorce ? d->m_amorceDowloadProgress : d->m_fullDowloadProgress) = 0;
    }
}

void DLCManager::issueFetch(const FetchFile& file, const std::shared_ptr<Fetch>& fetch) {
    try {
        fetch->request =
            Client().getObjectAsync(getBaseAppId() + "/" + file.dlcId, file.fileName,
                                    [this, file, fetch](const services::storage::GetObjectResult& result) {
                                        if (!fetch->cancelled) {
                                            onFetched(file, *fetch, result);
                                        }
                                    });
    } catch (const services::storage::StorageServiceError& e) {
        engine::Log::error(text(dlclog::ServiceError, e.what()));
        failHalf(file.dlcId, file.half);
        fetch->done = true;
    } catch (const std::exception& e) {
        engine::Log::error(text(dlclog::OtherError, e.what()));
        failHalf(file.dlcId, file.half);
        fetch->done = true;
    }
}

void DLCManager::onFetched(const FetchFile& file, Fetch& fetch,
                           const services::storage::GetObjectResult& result) {
    fetch.done = true;
    if (!result.response || !result.response->responseStream) {
        failHalf(file.dlcId, file.half);
        engine::Log::error(text(dlclog::FailedDownloading, file.logName));
        engine::Log::info("  (" + file.fileName + ": " + result.failure + ")");
        return;
    }
    // Written under a temporary name and renamed once complete: a crash or a full disk never
    // leaves a partial file that the local check would take as present.
    std::string why;
    if (!engine::writeFileAtomically(packageFolder(file.dlcId) / file.fileName,
                                     *result.response->responseStream, &why)) {
        failHalf(file.dlcId, file.half);
        engine::Log::error(text(dlclog::FailedDownloading, file.logName));
        engine::Log::info("  (" + file.fileName + " could not be written: " + why + ")");
    }
}

engine::Routine DLCManager::fetchFile(FetchFile file, std::shared_ptr<bool> stopped) {
    auto fetch = std::make_shared<Fetch>();
    CancelOnExit<Fetch> guard{fetch};
    engine::Log::info(text(dlclog::StartDownloading, file.logName));
    issueFetch(file, fetch);
    double lastPoll = engine::Time::time();
    while (!fetch->done) {
        DlcData* d = getDlcData(file.dlcId);
        const bool amorce = file.half == Half::Amorce;
        float& progress = amorce ? d->m_amorceDowloadProgress : d->m_fullDowloadProgress;
        float& previous = amorce ? d->m_previousAmorceDowloadProgress : d->m_previousFullDowloadProgress;
        float& stall = amorce ? d->m_amorceDowloadStallTimer : d->m_fullDowloadStallTimer;
        engine::Log::info(text(file.pollText, file.logName));
        progress = getDownloadPercentage(file.fileName) * kThird + file.base;
        const double now = engine::Time::time();
        // Seconds without progress, counted from the last poll that saw it move.
        stall = progress == previous ? stall + static_cast<float>(now - lastPoll) : 0.0f;
        lastPoll = now;
        previous = progress;
        if (stall >= m_dlcStallTimeOutInSec) {
            if (auto* dispatcher = services::storage::Dispatcher::current()) {
                dispatcher->cancel(fetch->request);
            }
            fetch->cancelled = true;
            fetch->done = true;
            engine::Log::error(
                text(dlclog::Abandoned,
                     std::to_string(static_cast<int>(m_dlcStallTimeOutInSec)) + " s : " + file.fileName));
            failHalf(file.dlcId, file.half);
            break;
        }
        co_await engine::WaitForSeconds{1};
    }
    const DlcData* d = getDlcData(file.dlcId);
    *stopped =
        !d || (file.half == Half::Amorce ? d->m_dlcAmorceState : d->m_dlcFullState) == DlcState::E_NONE;
}

void DLCManager::endStopped(const std::string& dlcId, std::string_view routineName) {
    engine::Log::info(text(routineName, dlclog::StoppedBeforeEnd));
    if (DlcData* d = getDlcData(dlcId)) {
        d->ResetInfo();
    }
}

engine::Routine DLCManager::AsyncDlcAmorceDownload(std::string dlcId) {
    constexpr std::string_view name = "AsyncDlcAmorceDownload";
    engine::Log::info(dlclog::StartAmorce);
    DlcData* d = getDlcData(dlcId);
    d->ResetInfo();
    auto stopped = std::make_shared<bool>(false);
    const std::string bundle = d->m_bundleAmorceFileName;
    const std::string audio = d->m_audioDataAmorceFilename;
    if (!bundle.empty()) {
        FetchFile bundleFetch{dlcId, Half::Amorce, bundle, bundle, dlclog::StillDownloading, kBundleBase};
        co_await fetchFile(std::move(bundleFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
        const std::string manifest = bundle + ".manifest";
        FetchFile manifestFetch{dlcId,        Half::Amorce, manifest, manifest, dlclog::StillDownloading,
                                kManifestBase};
        co_await fetchFile(std::move(manifestFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
        if (!openBundle(*getDlcData(dlcId), Half::Amorce)) {
            failHalf(dlcId, Half::Amorce);
            endStopped(dlcId, name);
            co_return;
        }
    }
    if (!audio.empty()) {
        FetchFile audioFetch{dlcId, Half::Amorce, audio, audio, dlclog::SillDownloading, kAudioBase};
        co_await fetchFile(std::move(audioFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
        LoadSoundAmorce(dlcId);
    }
    getDlcData(dlcId)->m_dlcAmorceState = DlcState::E_READY;
    engine::Log::info(dlclog::EndAmorce);
    m_amorceDataDownloadParentCalled = nullptr;
}

engine::Routine DLCManager::AsyncDlcFullDownload(std::string dlcId) {
    constexpr std::string_view name = "AsyncDlcFullDownload";
    engine::Log::info(dlclog::StartFull);
    DlcData* d = getDlcData(dlcId);
    d->ResetInfo();
    auto stopped = std::make_shared<bool>(false);
    const std::string bundle = d->m_bundleFullFileName;
    const std::string audio = d->m_audioDataFullFilename;
    const auto folder = packageFolder(dlcId);
    auto present = [&folder](const std::string& file) {
        std::error_code ec;
        return std::filesystem::exists(folder / file, ec);
    };
    // Files already on the device are skipped, so a stopped download resumes where it ended.
    if (!bundle.empty() && !present(bundle)) {
        FetchFile bundleFetch{dlcId, Half::Full, bundle, bundle, dlclog::StillDownloading, kBundleBase};
        co_await fetchFile(std::move(bundleFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
    }
    if (!bundle.empty() && !present(bundle + ".manifest")) {
        FetchFile manifestFetch{
            dlcId, Half::Full, bundle + ".manifest", bundle, dlclog::StillDownloading, kManifestBase};
        co_await fetchFile(std::move(manifestFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
    }
    if (!bundle.empty() && !openBundle(*getDlcData(dlcId), Half::Full)) {
        failHalf(dlcId, Half::Full);
        endStopped(dlcId, name);
        co_return;
    }
    if (!audio.empty() && !present(audio)) {
        FetchFile audioFetch{dlcId, Half::Full, audio, audio, dlclog::StillDownloading, kAudioBase};
        co_await fetchFile(std::move(audioFetch), stopped);
        if (*stopped) {
            endStopped(dlcId, name);
            co_return;
        }
        LoadSoundFull(dlcId, false);
    }
    getDlcData(dlcId)->m_dlcFullState = DlcState::E_READY;
    engine::Log::info(dlclog::EndFull);
    m_fullDataDownloadParentCalled = nullptr;
}

} // namespace content

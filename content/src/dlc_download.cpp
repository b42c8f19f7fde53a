// The download routine of a package half and the fetch of one file.

#include "content/coroutine_loader.hpp"
#include "content/dlc_manager.hpp"
#include "dlc_log_texts.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"
#include "services/storage/dispatcher.hpp"
#include "services/storage/errors.hpp"

#include <deque>

namespace content {

namespace {

constexpr float kThird = 33.33f;

std::string text(std::string_view a, std::string_view b) {
    return std::string(a) + std::string(b);
}

} // namespace

// One file of a half, as the routine fetches it.
struct DLCManager::FetchFile {
    std::string dlcId;
    Half half = Half::Amorce;
    std::string fileName;      // object key and local file name
    std::string logName;       // the name the start, poll and failure lines give
    std::string_view pollText; // "Still downloading : " or "Sill downloading : "
    float base = 0;            // progress of the half before this file
    bool logsStart = true;     // "Start downloading : " (the bundle and its manifest only)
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

// Bytes received over the last window of polls. A fetch is stalled when, over a whole window, it
// brought fewer bytes than the minimum rate asks; this holds whether or not the server announced a
// size (progress in percent stays still without one).
class StallWindow {
public:
    StallWindow(double window, double minimumBytesPerSecond)
        : window_(window), minimum_(minimumBytesPerSecond) {}

    bool stalled(double now, std::uint64_t bytes) {
        samples_.push_back({now, bytes});
        while (samples_.size() > 1 && now - samples_[1].time >= window_) {
            samples_.pop_front();
        }
        const Sample& first = samples_.front();
        return now - first.time >= window_ &&
               static_cast<double>(bytes - first.bytes) < minimum_ * (now - first.time);
    }

private:
    struct Sample {
        double time;
        std::uint64_t bytes;
    };
    double window_;
    double minimum_;
    std::deque<Sample> samples_;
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
    (half == Half::Amorce ? m_amorceRoutineDlcId : m_fullRoutineDlcId) = dlcId;
    parent = host; // set first: the routine runs at once until its first wait
    PackageDownloads& own = m_packageDownloads[dlcId];
    own.host = host;
    const engine::RoutineHandle started = host->startRoutine(
        half == Half::Amorce ? AsyncDlcAmorceDownload(dlcId) : AsyncDlcFullDownload(dlcId));
    routine = started;
    (half == Half::Amorce ? own.amorce : own.full) = started; // map entries stay where they are
}

void DLCManager::StopDlcDownloads(std::string_view dlcId) {
    auto it = m_packageDownloads.find(dlcId);
    if (it == m_packageDownloads.end()) {
        return;
    }
    PackageDownloads& own = it->second;
    engine::Component* host = own.host.get();
    for (Half half : {Half::Amorce, Half::Full}) {
        engine::RoutineHandle& routine = half == Half::Amorce ? own.amorce : own.full;
        const bool running = host && host->world().routines().isRunning(routine);
        if (running) {
            host->stopRoutine(routine);
        }
        // The stopped routine is destroyed later in the frame; its request goes now, before the
        // dispatch of this frame could put its file in place.
        if (auto fetch = (half == Half::Amorce ? own.amorceFetch : own.fullFetch).lock();
            fetch && !fetch->done) {
            fetch->cancelled = true;
            if (auto* d = services::storage::Dispatcher::current(); d && fetch->request != 0) {
                d->cancel(fetch->request);
            }
        }
        routine = {};
        if (running) {
            failHalf(std::string(dlcId), half);
            if (DlcData* d = getDlcData(dlcId)) {
                d->ResetInfo();
            }
        }
    }
    m_packageDownloads.erase(it);
}

void DLCManager::StopAmorceDataDownload() {
    stopDownload(Half::Amorce);
}

void DLCManager::StopFullDataDownload() {
    stopDownload(Half::Full);
}

void DLCManager::stopDownload(Half half) {
    auto& parent = half == Half::Amorce ? m_amorceDataDownloadParentCalled : m_fullDataDownloadParentCalled;
    if (auto* host = parent.get()) {
        host->stopRoutine(half == Half::Amorce ? m_amorceDataDownloadRoutine : m_fullDataDownloadRoutine);
    }
    // The package whose routine this is: another package may have started a download since. With
    // no routine of this half started in this run, the package that started a download last.
    const std::string& routineId = half == Half::Amorce ? m_amorceRoutineDlcId : m_fullRoutineDlcId;
    const std::string& dlcId = routineId.empty() ? m_currentlyDownloadedDlcId : routineId;
    if (half == Half::Amorce) {
        ResetDlcAmorceDataState(dlcId);
    } else {
        ResetDlcFullDataState(dlcId);
    }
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
            // Written on the transfer thread as it arrives: no frame waits for the write.
            Client().getObjectToFileAsync(
                getBaseAppId() + "/" + file.dlcId, file.fileName, packageFolder(file.dlcId) / file.fileName,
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
    // The client wrote it under a temporary name and renamed it once complete: a crash or a full
    // disk never leaves a partial file that the local check would take as present.
    if (!result.response) {
        failHalf(file.dlcId, file.half);
        engine::Log::error(text(dlclog::FailedDownloading, file.logName));
        engine::Log::info("  (" + file.fileName + ": " + result.failure + ")");
    }
}

engine::Routine DLCManager::fetchFile(FetchFile file, std::shared_ptr<bool> stopped) {
    auto fetch = std::make_shared<Fetch>();
    CancelOnExit<Fetch> guard{fetch};
    if (auto own = m_packageDownloads.find(file.dlcId); own != m_packageDownloads.end()) {
        (file.half == Half::Amorce ? own->second.amorceFetch : own->second.fullFetch) = fetch;
    }
    if (file.logsStart) {
        engine::Log::info(text(dlclog::StartDownloading, file.logName));
    }
    issueFetch(file, fetch);
    double lastPoll = engine::Time::time();
    StallWindow window(m_dlcStallTimeOutInSec, m_dlcMinimumBytesPerSec);
    while (!fetch->done) {
        DlcData* d = getDlcData(file.dlcId);
        const bool amorce = file.half == Half::Amorce;
        float& progress = amorce ? d->m_amorceDowloadProgress : d->m_fullDowloadProgress;
        float& previous = amorce ? d->m_previousAmorceDowloadProgress : d->m_previousFullDowloadProgress;
        float& stall = amorce ? d->m_amorceDowloadStallTimer : d->m_fullDowloadStallTimer;
        engine::Log::info(text(file.pollText, file.logName));
        progress = getDownloadPercentage(file.fileName) * kThird + file.base;
        const double now = engine::Time::time();
        // Seconds without progress, counted from the last poll that saw it move (shown only).
        stall = progress == previous ? stall + static_cast<float>(now - lastPoll) : 0.0f;
        lastPoll = now;
        previous = progress;
        auto* dispatcher = services::storage::Dispatcher::current();
        const std::uint64_t bytes = dispatcher ? dispatcher->bytesReceived(fetch->request) : 0;
        if (window.stalled(now, bytes)) {
            if (dispatcher) {
                dispatcher->cancel(fetch->request);
            }
            fetch->cancelled = true;
            fetch->done = true;
            engine::Log::error(
                text(dlclog::Abandoned,
                     std::to_string(static_cast<int>(m_dlcMinimumBytesPerSec)) + " bytes a second over " +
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

namespace {

enum class HalfStep { Bundle, Manifest, Audio };

struct HalfFileRow {
    HalfStep step;
    std::string fileName;
    std::string logName;
    std::string_view pollText;
    float base;
    bool logsStart;
};

} // namespace

// The half's files in the order they are fetched, with the names their log lines give. The first
// half's manifest lines name the manifest, the full half's the bundle; the first half's audio polls
// as "Sill downloading : ".
static std::vector<HalfFileRow> halfFiles(const DlcData& d, bool amorce) {
    const std::string& bundle = amorce ? d.m_bundleAmorceFileName : d.m_bundleFullFileName;
    const std::string& audio = amorce ? d.m_audioDataAmorceFilename : d.m_audioDataFullFilename;
    std::vector<HalfFileRow> rows;
    if (!bundle.empty()) {
        const std::string manifest = bundle + ".manifest";
        rows.push_back({HalfStep::Bundle, bundle, bundle, dlclog::StillDownloading, 0.0f, true});
        rows.push_back({HalfStep::Manifest, manifest, amorce ? manifest : bundle, dlclog::StillDownloading,
                        33.33f, true});
    }
    if (!audio.empty()) {
        rows.push_back({HalfStep::Audio, audio, audio,
                        amorce ? dlclog::SillDownloading : dlclog::StillDownloading, 66.66f, false});
    }
    return rows;
}

engine::Routine DLCManager::AsyncDlcAmorceDownload(std::string dlcId) {
    return downloadHalf(std::move(dlcId), Half::Amorce);
}

engine::Routine DLCManager::AsyncDlcFullDownload(std::string dlcId) {
    return downloadHalf(std::move(dlcId), Half::Full);
}

// One body for both halves: the first half fetches every file; the full half skips files already
// on the device (so a stopped download resumes with the first missing one) and loads its audio only
// when it fetched it.
engine::Routine DLCManager::downloadHalf(std::string dlcId, Half half) {
    const bool amorce = half == Half::Amorce;
    const std::string_view name = amorce ? "AsyncDlcAmorceDownload" : "AsyncDlcFullDownload";
    engine::Log::info(amorce ? dlclog::StartAmorce : dlclog::StartFull);
    getDlcData(dlcId)->ResetInfo();
    auto stopped = std::make_shared<bool>(false);
    const auto folder = packageFolder(dlcId);
    bool audioFetched = false;
    // Named, not temporaries: they live across the waits.
    const std::vector<HalfFileRow> rows = halfFiles(*getDlcData(dlcId), amorce);
    for (const HalfFileRow& row : rows) {
        std::error_code ec;
        const bool skip = !amorce && std::filesystem::exists(folder / row.fileName, ec);
        if (!skip) {
            FetchFile file{dlcId, half, row.fileName, row.logName, row.pollText, row.base, row.logsStart};
            co_await fetchFile(std::move(file), stopped);
            if (*stopped) {
                endStopped(dlcId, name);
                co_return;
            }
            audioFetched = row.step == HalfStep::Audio;
        }
        if (row.step == HalfStep::Manifest && !openBundle(*getDlcData(dlcId), half)) {
            failHalf(dlcId, half);
            endStopped(dlcId, name);
            co_return;
        }
    }
    if (audioFetched) {
        if (amorce) {
            LoadSoundAmorce(dlcId);
        } else {
            LoadSoundFull(dlcId, false);
        }
        // A package or bank that does not load failed the half (its file is gone by now).
        if ((amorce ? getDlcData(dlcId)->m_dlcAmorceState : getDlcData(dlcId)->m_dlcFullState) ==
            DlcState::E_NONE) {
            endStopped(dlcId, name);
            co_return;
        }
    }
    (amorce ? getDlcData(dlcId)->m_dlcAmorceState : getDlcData(dlcId)->m_dlcFullState) = DlcState::E_READY;
    engine::Log::info(amorce ? dlclog::EndAmorce : dlclog::EndFull);
    (amorce ? m_amorceDataDownloadParentCalled : m_fullDataDownloadParentCalled) = nullptr;
}

} // namespace content

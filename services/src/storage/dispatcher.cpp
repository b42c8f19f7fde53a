#include "services/storage/dispatcher.hpp"

#include "curl_library.hpp"
#include "engine/application.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace services::storage {
namespace {
const CurlLibrary& lib() {
    return CurlLibrary::get();
}

// Replaced files wait under "<name>.<id>.trash" for the transfer thread to delete them: freeing a
// large file's blocks takes tens of milliseconds, too long for a frame.
constexpr std::string_view kTrashSuffix = ".trash";

bool isTrashName(const std::string& name) {
    if (name.size() <= kTrashSuffix.size() || !name.ends_with(kTrashSuffix)) {
        return false;
    }
    const std::string_view rest(name.data(), name.size() - kTrashSuffix.size());
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
        return false;
    }
    return std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(dot) + 1, rest.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What an earlier run left when it stopped between replacing a file and deleting the old one.
void removeStaleTrash(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isTrashName(it->path().filename().string())) {
            stale.push_back(it->path());
        }
    }
    for (const auto& path : stale) {
        std::filesystem::remove(path, ec);
    }
}
} // namespace

struct Dispatcher::Transfer {
    Dispatcher* owner = nullptr;
    RequestId id = 0;
    CURL* easy = nullptr;
    std::shared_ptr<std::string> body;
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
    curl_off_t received = 0;
    curl_off_t expected = 0;
    curl_slist* headers = nullptr; // freed after the easy handle
    std::string upload;            // a PUT's body, read by libcurl from here
    std::size_t uploaded = 0;

    ~Transfer() {
        if (headers) {
            lib().slist_free_all(headers);
        }
    }
    std::filesystem::path file; // empty: the body stays in memory
    std::filesystem::path temp;
    int fd = -1;
    std::uint64_t written = 0;
    std::uint64_t flushed = 0; // bytes whose write-back was started
    std::string fileProblem;

    bool openFile() {
        std::error_code ec;
        if (!file.parent_path().empty()) {
            std::filesystem::create_directories(file.parent_path(), ec);
        }
        removeStaleTrash(file.parent_path());
        temp = file;
        temp += "." + std::to_string(id) + ".tmp"; // a restarted request never shares it
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            fileProblem = "cannot create " + temp.string() + ": " + std::strerror(errno);
        }
        return fd >= 0;
    }
    bool writeFile(const char* data, std::size_t bytes) {
        if (fd < 0 && !openFile()) {
            return false;
        }
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t n = ::write(fd, data + done, bytes - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                fileProblem = "cannot write " + temp.string() + ": " + std::strerror(errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        // Write-back starts as the file grows, so the sync at the end has little left to wait for.
        constexpr std::uint64_t kWriteBackStep = 8u << 20;
        if ((written + bytes) / kWriteBackStep != written / kWriteBackStep) {
            ::sync_file_range(fd, static_cast<off_t>(flushed), static_cast<off_t>(written + bytes - flushed),
                              SYNC_FILE_RANGE_WRITE);
            flushed = written + bytes;
        }
        written += bytes;
        return true;
    }
    // Synced here; renamed into place only when its owner takes it, at the next dispatch, so a
    // crash or a full disk never leaves a partial file under the final name and a stop never
    // leaves one its owner was not handed.
    bool finishFile(std::filesystem::path& synced) {
        if (fd < 0 && !openFile()) {
            return false;
        }
        const bool wasSynced = ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        if (!wasSynced || !closed) {
            fileProblem = "cannot finish " + file.string() + ": " + std::strerror(errno);
            discardFile();
            return false;
        }
        synced = std::move(temp);
        temp.clear();
        return true;
    }
    void discardFile() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temp.empty()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            temp.clear();
        }
    }

    // A file to delete on the transfer thread, queued as a request without a transfer: its
    // temporary name is the file.
    static void removeLater(Dispatcher& owner, std::filesystem::path path) {
        if (path.empty()) {
            return;
        }
        auto job = std::make_unique<Transfer>();
        job->owner = &owner;
        job->temp = std::move(path);
        {
            std::lock_guard lock(owner.mutex_);
            owner.toStart_.push_back(std::move(job));
        }
        lib().multi_wakeup(static_cast<CURLM*>(owner.multi_));
    }

    // Progress is published as it moves: one pass of a fast transfer can last many frames.
    void publish(curl_off_t total, curl_off_t now) {
        if (total == expected && now == received) {
            return;
        }
        expected = total;
        received = now;
        std::lock_guard lock(owner->mutex_);
        owner->progress_[id] = {static_cast<std::uint64_t>(std::max<curl_off_t>(0, now)),
                                static_cast<std::uint64_t>(std::max<curl_off_t>(0, total))};
    }
};

namespace {

// Long enough for the next request of a chain (a package's manifest, bundle and sounds follow one
// another from the completions), short enough that a large body is not held while what it
// brought is being opened.
constexpr auto kSpareBodyKeptFor = std::chrono::seconds(1);

struct DispatcherSlot {
    std::unique_ptr<Dispatcher> dispatcher;
    std::uint64_t generation = 0;
};

DispatcherSlot& slot() {
    static DispatcherSlot s;
    return s;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Dispatcher::Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::uint64_t held = t->file.empty() ? t->body->size() : t->written;
    if (t->maxBytes != 0 && held + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    if (!t->file.empty()) {
        return t->writeFile(data, bytes) ? bytes : 0;
    }
    if (t->body->empty()) {
        // One allocation for the whole body when its length is announced (none when a reused
        // body is already large enough).
        curl_off_t length = -1;
        lib().easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && (t->maxBytes == 0 || static_cast<std::uint64_t>(length) <= t->maxBytes)) {
            t->body->reserve(static_cast<std::size_t>(length));
        }
    }
    t->body->append(data, bytes);
    return bytes;
}

std::size_t onUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Dispatcher::Transfer*>(user);
    const std::size_t n = std::min(size * count, t->upload.size() - t->uploaded);
    std::memcpy(buffer, t->upload.data() + t->uploaded, n);
    t->uploaded += n;
    return n;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    static_cast<Dispatcher::Transfer*>(user)->publish(dltotal, dlnow);
    return 0;
}

TransferOutcome outcomeOf(Dispatcher::Transfer& t, CURLcode code) {
    TransferOutcome outcome;
    long status = 0;
    lib().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.httpStatus = status;
    if (code != CURLE_OK) {
        outcome.failure = t.tooLarge               ? "the object is larger than the allowed size"
                          : !t.fileProblem.empty() ? t.fileProblem
                                                   : lib().easy_strerror(code);
    } else if (status >= 300) {
        outcome.failure = "HTTP status " + std::to_string(status);
    } else if (!t.file.empty()) {
        outcome.ok = t.finishFile(outcome.syncedFile);
        outcome.failure = t.fileProblem;
        if (outcome.ok) {
            outcome.file = t.file;
        }
    } else {
        outcome.ok = true;
        outcome.body = std::move(t.body);
    }
    t.discardFile(); // what is left of a failed file
    return outcome;
}

// A transfer whose owner stopped it after the transfer thread had finished it: its synced file is
// never put in place.
void discardUnclaimed(const TransferOutcome& outcome) {
    if (!outcome.syncedFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(outcome.syncedFile, ec);
    }
}

// The owner takes a finished file: it goes under its final name now, in one rename. A file it
// replaces keeps a second name first, so the rename only drops a name and the transfer thread
// frees the old blocks later.
void putInPlace(Dispatcher& owner, RequestId id, TransferOutcome& outcome) {
    if (outcome.syncedFile.empty()) {
        return;
    }
    std::filesystem::path trash = outcome.file;
    trash += "." + std::to_string(id) + std::string(kTrashSuffix);
    bool moved = false; // the old file left its name (no hard links here)
    if (::link(outcome.file.c_str(), trash.c_str()) != 0) {
        const int linkError = errno;
        moved = linkError != ENOENT && linkError != EEXIST &&
                std::rename(outcome.file.c_str(), trash.c_str()) == 0;
        if (!moved) {
            trash.clear(); // nothing old, or it is replaced the slow way
        }
    }
    if (std::rename(outcome.syncedFile.c_str(), outcome.file.c_str()) != 0) {
        outcome.ok = false;
        outcome.failure = "cannot finish " + outcome.file.string() + ": " + std::strerror(errno);
        if (moved) {
            std::rename(trash.c_str(), outcome.file.c_str()); // the old file stays as it was
            trash.clear();
        }
        discardUnclaimed(outcome);
    }
    Dispatcher::Transfer::removeLater(owner, std::move(trash));
    outcome.syncedFile.clear();
}

} // namespace

Dispatcher& Dispatcher::attach(engine::Application& application) {
    auto& s = slot();
    if (s.dispatcher && s.dispatcher->application_ == &application) {
        return *s.dispatcher;
    }
    s.dispatcher.reset(new Dispatcher(application));
    const std::uint64_t generation = ++s.generation;
    application.addHook(engine::FrameStage::Dispatch, [generation](float) {
        if (slot().generation == generation && slot().dispatcher) {
            slot().dispatcher->pump();
        }
    });
    return *s.dispatcher;
}

Dispatcher* Dispatcher::current() {
    return slot().dispatcher.get();
}

void Dispatcher::detach() {
    slot().dispatcher.reset();
    ++slot().generation;
}

Dispatcher::Dispatcher(engine::Application& application) : application_(&application) {}

// The transfer library and thread start with the first request.
void Dispatcher::startWorker() {
    if (multi_) {
        return;
    }
    multi_ = lib().multi_init();
    if (!multi_) {
        throw std::runtime_error("The transfer library could not start");
    }
    worker_ = std::thread([this] { run(); });
}

Dispatcher::~Dispatcher() {
    if (!multi_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    lib().multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    for (auto& t : toStart_) {
        lib().easy_cleanup(t->easy);
        t->discardFile(); // files still waiting to be deleted
    }
    for (const auto& f : finished_) {
        discardUnclaimed(f.outcome); // never handed to anyone
    }
    lib().multi_cleanup(static_cast<CURLM*>(multi_));
}

void Dispatcher::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<RequestId, std::unique_ptr<Transfer>> active;
    const auto drop = [&](std::map<RequestId, std::unique_ptr<Transfer>>::iterator it) {
        lib().multi_remove_handle(multi, it->second->easy);
        lib().easy_cleanup(it->second->easy);
        it->second->discardFile();
        active.erase(it);
    };
    while (true) {
        std::uint64_t pass = 0;
        std::vector<std::unique_ptr<Transfer>> starting;
        std::vector<RequestId> cancelled;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            starting.swap(toStart_);
            cancelled.swap(toCancel_);
            pass = passesWanted_;
        }
        // libcurl is called outside the lock: its callbacks take it.
        std::vector<Finished> done;
        for (auto& t : starting) {
            if (!t->easy) {
                t->discardFile(); // a file to delete
                continue;
            }
            if (lib().multi_add_handle(multi, t->easy) != CURLM_OK) {
                TransferOutcome refused;
                refused.failure = "the transfer library refused the request";
                done.push_back({t->id, std::move(refused)});
                lib().easy_cleanup(t->easy);
                continue;
            }
            const RequestId id = t->id;
            active.emplace(id, std::move(t));
        }
        for (const RequestId id : cancelled) {
            if (const auto it = active.find(id); it != active.end()) {
                drop(it);
            }
        }
        int running = 0;
        if (!active.empty()) {
            lib().multi_perform(multi, &running);
        }
        int queued = 0;
        while (CURLMsg* msg = lib().multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* t = nullptr;
            lib().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (const auto it = t ? active.find(t->id) : active.end(); it != active.end()) {
                done.push_back({t->id, outcomeOf(*t, msg->data.result)});
                drop(it);
            }
        }
        {
            std::lock_guard lock(mutex_);
            for (const RequestId id : cancelled) {
                progress_.erase(id);
            }
            for (auto& f : done) {
                progress_.erase(f.id);
                finished_.push_back(std::move(f));
            }
            passesDone_ = pass;
        }
        passed_.notify_all();
        // Woken early by a new request, a cancel, a frame waiting for a pass, or the end.
        lib().multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 100, nullptr);
    }
    while (!active.empty()) {
        drop(active.begin());
    }
}

std::shared_ptr<std::string> Dispatcher::freshBody() {
    // The last body's pages are already mapped: filling them again costs no page faults.
    if (spareBody_ && spareBody_.use_count() == 1) {
        auto body = std::move(spareBody_);
        body->clear();
        return body;
    }
    spareBody_.reset();
    return std::make_shared<std::string>();
}

RequestId Dispatcher::start(const TransferOptions& options, Completion completion) {
    startWorker();
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->id = nextId_++;
    t->maxBytes = options.maxBytes;
    t->file = options.file;
    t->body = options.file.empty() ? freshBody() : std::make_shared<std::string>();
    t->easy = lib().easy_init();
    if (!t->easy) {
        throw std::runtime_error("The transfer library could not create a request");
    }
    CURL* e = t->easy;
    lib().easy_setopt(e, CURLOPT_URL, options.url.c_str());
    lib().easy_setopt(e, CURLOPT_PROTOCOLS_STR, options.allowedProtocols.c_str());
    lib().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib().easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    lib().easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    lib().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    lib().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    lib().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    lib().easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    lib().easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(options.bufferBytes));
    lib().easy_setopt(e, CURLOPT_USERAGENT, "ulo-storage/1");
    for (const std::string& header : options.requestHeaders) {
        t->headers = lib().slist_append(t->headers, header.c_str());
    }
    if (options.requestBody) {
        const std::string contentType = "Content-Type: " + options.requestContentType;
        t->headers = lib().slist_append(t->headers, contentType.c_str());
        if (options.put) {
            // The whole body is at hand: no need to wait for a "100 Continue" first.
            t->headers = lib().slist_append(t->headers, "Expect:");
            t->upload = *options.requestBody;
            lib().easy_setopt(e, CURLOPT_UPLOAD, 1L);
            lib().easy_setopt(e, CURLOPT_READFUNCTION, &onUpload);
            lib().easy_setopt(e, CURLOPT_READDATA, t.get());
            lib().easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t->upload.size()));
        } else {
            lib().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(options.requestBody->size()));
            lib().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, options.requestBody->c_str());
        }
    }
    if (t->headers) {
        lib().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    if (options.maxBytes != 0) {
        lib().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    }
    lib().easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    lib().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    lib().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    lib().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    lib().easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    lib().easy_setopt(e, CURLOPT_PRIVATE, t.get());
    const RequestId id = t->id;
    const std::string key = options.url + " #" + std::to_string(id);
    requests_[id] = Request{key, std::move(completion), 0};
    registry_[key] = 0.0f;
    {
        std::lock_guard lock(mutex_);
        toStart_.push_back(std::move(t));
    }
    lib().multi_wakeup(static_cast<CURLM*>(multi_));
    return id;
}

void Dispatcher::cancel(RequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) {
        return;
    }
    registry_.erase(it->second.key);
    requests_.erase(it);
    std::vector<Finished> unclaimed;
    {
        std::unique_lock lock(mutex_);
        toCancel_.push_back(id);
        // The stop returns once the transfer thread has dropped the transfer and its file, so
        // nothing of a stopped request is written after it (a package deleted while it downloads).
        const std::uint64_t wanted = ++passesWanted_;
        lib().multi_wakeup(static_cast<CURLM*>(multi_));
        passed_.wait(lock, [&] { return passesDone_ >= wanted || stopping_; });
        for (auto f = finished_.begin(); f != finished_.end();) {
            if (f->id == id) {
                unclaimed.push_back(std::move(*f));
                f = finished_.erase(f);
            } else {
                ++f;
            }
        }
    }
    for (const auto& f : unclaimed) {
        discardUnclaimed(f.outcome); // it had finished before the stop reached it
    }
}

void Dispatcher::waitForPass(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t wanted = ++passesWanted_;
    lib().multi_wakeup(static_cast<CURLM*>(multi_));
    passed_.wait(lock, [&] { return passesDone_ >= wanted; });
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(pumpBudgetSeconds_);
    passed_.wait_until(lock, deadline, [&] { return !finished_.empty(); });
}

void Dispatcher::pump() {
    if (requests_.empty()) {
        // Only stopped requests can have finished now; their files are not kept.
        std::vector<Finished> unclaimed;
        {
            std::lock_guard lock(mutex_);
            unclaimed.swap(finished_);
        }
        for (const auto& f : unclaimed) {
            discardUnclaimed(f.outcome);
        }
        if (spareBody_ && std::chrono::steady_clock::now() - lastActive_ > kSpareBodyKeptFor) {
            spareBody_.reset();
        }
        return;
    }
    lastActive_ = std::chrono::steady_clock::now();
    std::vector<Finished> finished;
    {
        std::unique_lock lock(mutex_);
        if (application_->framesWaitForWorkers()) { // the virtual clock's frames, unless told otherwise
            waitForPass(lock);
        }
        finished.swap(finished_);
        for (auto& [id, request] : requests_) {
            const auto it = progress_.find(id);
            if (it == progress_.end()) {
                continue;
            }
            request.received = it->second.received;
            const double expected = static_cast<double>(it->second.expected);
            registry_[request.key] =
                expected > 0
                    ? std::clamp(static_cast<float>(static_cast<double>(it->second.received) / expected),
                                 0.0f, 1.0f)
                    : 0.0f;
        }
    }
    std::vector<std::pair<Completion, TransferOutcome>> done;
    for (auto& f : finished) {
        const auto it = requests_.find(f.id);
        if (it == requests_.end()) {
            discardUnclaimed(f.outcome); // cancelled after it finished
            continue;
        }
        putInPlace(*this, f.id, f.outcome);
        registry_.erase(it->second.key);
        done.emplace_back(std::move(it->second.completion), std::move(f.outcome));
        requests_.erase(it);
    }
    // Callbacks last: they may start or cancel requests.
    for (auto& [completion, outcome] : done) {
        if (outcome.body) {
            spareBody_ = outcome.body;
        }
        if (completion) {
            completion(std::move(outcome));
        }
    }
}

float Dispatcher::progressOf(std::string_view fragment) const {
    for (const auto& [key, progress] : registry_) {
        if (key.find(fragment) != std::string::npos) {
            return progress;
        }
    }
    return 0.0f;
}

std::uint64_t Dispatcher::bytesReceived(RequestId id) const {
    const auto it = requests_.find(id);
    return it == requests_.end() ? 0 : it->second.received;
}

void Dispatcher::logRequestsInFlight() const {
    for (const auto& [key, progress] : registry_) {
        engine::Log::info(key + " : " + std::to_string(progress));
    }
}

std::size_t Dispatcher::activeCount() const {
    return requests_.size();
}

} // namespace services::storage

#include "services/storage/dispatcher.hpp"

#include "engine/application.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <stdexcept>

namespace services::storage {

struct Dispatcher::Transfer {
    RequestId id = 0;
    std::string key;
    CURL* easy = nullptr;
    Completion completion;
    std::shared_ptr<std::string> body = std::make_shared<std::string>();
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
    curl_off_t received = 0;
    curl_off_t expected = 0;
};

namespace {

struct DispatcherSlot {
    std::unique_ptr<Dispatcher> dispatcher;
    std::uint64_t generation = 0;
};

DispatcherSlot& slot() {
    static DispatcherSlot s;
    return s;
}

void ensureGlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Dispatcher::Transfer*>(user);
    const std::size_t bytes = size * count;
    if (t->maxBytes != 0 && t->body->size() + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    if (t->body->empty()) {
        // One allocation for the whole body when its length is announced.
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0 && (t->maxBytes == 0 || static_cast<std::uint64_t>(length) <= t->maxBytes)) {
            t->body->reserve(static_cast<std::size_t>(length));
        }
    }
    t->body->append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Dispatcher::Transfer*>(user);
    t->expected = dltotal;
    t->received = dlnow;
    return 0;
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

Dispatcher::Dispatcher(engine::Application& application) : application_(&application) {
    ensureGlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) {
        throw std::runtime_error("The transfer library could not start");
    }
}

Dispatcher::~Dispatcher() {
    for (auto& [id, t] : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

RequestId Dispatcher::start(const TransferOptions& options, Completion completion) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->key = options.url + " #" + std::to_string(t->id);
    t->completion = std::move(completion);
    t->maxBytes = options.maxBytes;
    t->easy = curl_easy_init();
    if (!t->easy) {
        throw std::runtime_error("The transfer library could not create a request");
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, options.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, options.allowedProtocols.c_str());
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(options.bufferBytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "ulo-storage/1");
    if (options.maxBytes != 0) {
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        throw std::runtime_error("The transfer library refused the request");
    }
    const RequestId id = t->id;
    registry_[t->key] = 0.0f;
    transfers_.emplace(id, std::move(t));
    return id;
}

void Dispatcher::cancel(RequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) {
        return;
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    curl_easy_cleanup(it->second->easy);
    registry_.erase(it->second->key);
    transfers_.erase(it);
}

void Dispatcher::pump() {
    if (transfers_.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    // Drain what the sockets hold, for a bounded slice of the frame, so the frame rate does not
    // cap the transfer speed.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(pumpBudgetSeconds_);
    int running = 0;
    do {
        curl_multi_perform(multi, &running);
        if (running == 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int ready = 0;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long long>(0, left.count())), &ready);
        if (ready == 0) {
            curl_multi_perform(multi, &running);
            break;
        }
    } while (std::chrono::steady_clock::now() < deadline);

    std::vector<std::pair<Completion, TransferOutcome>> done;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (t) {
            finish(*t, msg->data.result, done);
        }
    }
    refreshProgress();
    // Callbacks last: they may start or cancel requests.
    for (auto& [completion, outcome] : done) {
        if (completion) {
            completion(std::move(outcome));
        }
    }
}

void Dispatcher::finish(Transfer& t, int curlCode,
                        std::vector<std::pair<Completion, TransferOutcome>>& done) {
    TransferOutcome outcome;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.httpStatus = status;
    if (curlCode != CURLE_OK) {
        outcome.failure = t.tooLarge ? "the object is larger than the allowed size"
                                     : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    } else if (status >= 300) {
        outcome.failure = "HTTP status " + std::to_string(status);
    } else {
        outcome.ok = true;
        outcome.body = t.body;
    }
    done.emplace_back(std::move(t.completion), std::move(outcome));
    const RequestId id = t.id;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    registry_.erase(t.key);
    transfers_.erase(id);
}

void Dispatcher::refreshProgress() {
    for (auto& [id, t] : transfers_) {
        float p = 0.0f;
        if (t->expected > 0) {
            p = std::clamp(
                static_cast<float>(static_cast<double>(t->received) / static_cast<double>(t->expected)), 0.0f,
                1.0f);
        }
        registry_[t->key] = p;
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
    const auto it = transfers_.find(id);
    return it == transfers_.end() || it->second->received < 0
               ? 0
               : static_cast<std::uint64_t>(it->second->received);
}

void Dispatcher::logRequestsInFlight() const {
    for (const auto& [key, progress] : registry_) {
        engine::Log::info(key + " : " + std::to_string(progress));
    }
}

std::size_t Dispatcher::activeCount() const {
    return transfers_.size();
}

} // namespace services::storage

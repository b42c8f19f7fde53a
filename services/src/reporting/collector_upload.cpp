/*
 * Collects reports in memory and posts them to an HTTP collector as JSON arrays, one batch at a
 * time. deliver fills the queue; a hook after each frame's updates runs tick, which moves a batch
 * to inFlight and starts a transfer when the batch is full, the oldest report is due or a flush is
 * wanted. The transfer's callback ends in State::finished, which counts the batch as sent, drops
 * it or puts it back for a later try. A nonzero request marks a running transfer and keeps tick
 * from starting a second.
 */
#include "services/reporting/collector_upload.hpp"

#include "engine/application.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "services/storage/dispatcher.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace services::reporting {

using Json = nlohmann::ordered_json;

// Held by a shared_ptr so that the transfer callback can keep a weak_ptr to it: an outcome that
// arrives after the CollectorUpload is gone finds nothing and is ignored.
struct CollectorUpload::State {
    CollectorOptions options;
    std::deque<Json> queue;
    std::vector<Json> inFlight;
    storage::RequestId request = 0;
    double oldestQueuedAt = 0;
    double nextTryAt = 0;
    double retryDelay = 0;
    bool flushWanted = false;
    std::uint64_t sent = 0;
    std::uint64_t dropped = 0;
    bool droppingReported = false;

    // Drops from the front, where the oldest reports are: 103 queued with a limit of 100 loses the
    // first 3. Reports in flight are not counted against the limit.
    void trim() {
        if (queue.size() <= options.maxQueued) {
            return;
        }
        const std::size_t excess = queue.size() - options.maxQueued;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(excess));
        dropped += excess;
        if (!droppingReported) {
            droppingReported = true;
            engine::Log::warning("The report queue is full: the oldest reports are dropped");
        }
    }

    void finished(const storage::TransferOutcome& outcome) {
        request = 0;
        const long status = outcome.httpStatus;
        const double now = engine::Time::realtimeSinceStartup();
        if (outcome.ok) {
            sent += inFlight.size();
            inFlight.clear();
            retryDelay = 0;
            nextTryAt = now;
            droppingReported = false; // one warning per spell without the collector
            return;
        }
        // The collector would most likely refuse the same batch again, so it is dropped. 408
        // (timeout) and 429 (too many requests) are passing states and go on to the retry, as does
        // a 5xx.
        const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
        if (refused) {
            engine::Log::warning("The report collector refused " + std::to_string(inFlight.size()) +
                                 " reports (HTTP status " + std::to_string(status) + "); they are dropped");
            dropped += inFlight.size();
            inFlight.clear();
            nextTryAt = now;
            return;
        }
        // The delay doubles up to the maximum: with 5 s first and 60 s at most, the tries wait 5,
        // 10, 20, 40, 60 and again 60 s. A success sets it back to 0.
        retryDelay =
            retryDelay == 0 ? options.retryFirstSeconds : std::min(retryDelay * 2.0, options.retryMaxSeconds);
        nextTryAt = now + retryDelay;
        engine::Log::warning("Reports could not be sent (" + outcome.failure + "); next try in " +
                             std::to_string(static_cast<long>(std::lround(retryDelay))) + " s");
        // Back at the front, so that the order of the reports is kept. trim below may then drop
        // some of this very batch, as they are the oldest.
        queue.insert(queue.begin(), std::make_move_iterator(inFlight.begin()),
                     std::make_move_iterator(inFlight.end()));
        inFlight.clear();
        flushWanted = true; // the retry goes whatever the batch size
        trim();
    }
};

namespace {

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

std::string CollectorUpload::endpointRefusal(const std::string& endpoint) {
    const std::size_t schemeEnd = endpoint.find("://");
    if (schemeEnd == std::string::npos) {
        return "the collector endpoint is not an address";
    }
    const std::string scheme = endpoint.substr(0, schemeEnd);
    const std::size_t hostBegin = schemeEnd + 3;
    const std::size_t hostEnd = std::min(endpoint.find('/', hostBegin), endpoint.size());
    const std::string authority = endpoint.substr(hostBegin, hostEnd - hostBegin);
    if (authority.empty() || authority.find('@') != std::string::npos) {
        return "the collector endpoint names no plain host";
    }
    std::string host = authority;
    // Cuts off the port: "[::1]:8080" leaves "[::1]" and "localhost:8080" leaves "localhost". A
    // bracket that is never closed gives npos + 1, which is 0, so the host becomes empty and is
    // not taken for loopback.
    if (host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (scheme == "https") {
        return {};
    }
    if (scheme == "http" && isLoopbackHost(host)) {
        return {};
    }
    return "the collector endpoint must use https (plain http only to this machine)";
}

CollectorUpload::CollectorUpload(engine::Application& application, CollectorOptions options)
    : state_(std::make_shared<State>()) {
    if (const auto refusal = endpointRefusal(options.endpoint); !refusal.empty()) {
        throw std::invalid_argument(refusal);
    }
    // A batch size of 0 would post empty arrays. The queue must hold at least one batch, or trim
    // would keep it from ever counting as full: batch 50 with limit 10 raises the limit to 50.
    options.batchSize = std::max<std::size_t>(1, options.batchSize);
    options.maxQueued = std::max(options.maxQueued, options.batchSize);
    state_->options = std::move(options);
    storage::Dispatcher::attach(application);
    hook_ = application.addHook(engine::FrameStage::AfterUpdates, [this](float) { tick(); });
}

CollectorUpload::~CollectorUpload() {
    if (state_->request != 0) {
        if (auto* dispatcher = storage::Dispatcher::current()) {
            dispatcher->cancel(state_->request);
        }
    }
}

void CollectorUpload::deliver(const Report& report) {
    // Tested before the push: the flush interval runs from the first report that enters an empty
    // queue.
    if (state_->queue.empty()) {
        state_->oldestQueuedAt = engine::Time::realtimeSinceStartup();
    }
    state_->queue.push_back(toJson(report));
    state_->trim();
}

// Only sets a wish that the next possible tick acts on; a running transfer or a retry delay still
// holds it back. It covers one batch: of 120 reports with a batch size of 50, 50 go by the flush,
// 50 because the batch is full, and 20 wait for the interval.
void CollectorUpload::flush() {
    state_->flushWanted = true;
}

void CollectorUpload::tick() {
    State& s = *state_;
    auto* dispatcher = storage::Dispatcher::current();
    if (s.request != 0 || s.queue.empty() || !dispatcher) {
        return;
    }
    const double now = engine::Time::realtimeSinceStartup();
    if (now < s.nextTryAt) {
        return;
    }
    const bool full = s.queue.size() >= s.options.batchSize;
    const bool due = now - s.oldestQueuedAt >= s.options.flushIntervalSeconds;
    if (!full && !due && !s.flushWanted) {
        return;
    }
    s.flushWanted = false;
    const std::size_t count = std::min(s.queue.size(), s.options.batchSize);
    Json batch = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        s.inFlight.push_back(std::move(s.queue.front()));
        s.queue.pop_front();
        batch.push_back(s.inFlight.back());
    }
    // Reports left in the queue have their interval counted from this send.
    s.oldestQueuedAt = now;

    storage::TransferOptions transfer;
    transfer.url = s.options.endpoint;
    // The constructor let through only https and http endpoints, so whatever is not https is http.
    transfer.allowedProtocols = s.options.endpoint.rfind("https", 0) == 0 ? "https" : "http";
    transfer.connectTimeoutSeconds = s.options.connectTimeoutSeconds;
    transfer.maxBytes = 64 * 1024; // the collector's answer is not read
    // With the default handler, dump throws on invalid UTF-8, and this line stands outside the
    // try. The replace handler puts U+FFFD in its place.
    transfer.requestBody = batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    transfer.requestContentType = "application/json";
    std::weak_ptr<State> weak = state_;
    try {
        s.request = dispatcher->start(transfer, [weak](storage::TransferOutcome outcome) {
            if (auto state = weak.lock()) {
                state->finished(outcome);
            }
        });
    } catch (const std::exception& e) {
        // The batch is already in inFlight, so a start that throws must also end in finished;
        // otherwise the next batch would be added to these leftovers.
        storage::TransferOutcome failed;
        failed.failure = e.what();
        s.finished(failed);
    }
}

// Includes the batch in flight, which may yet return to the queue.
std::size_t CollectorUpload::queued() const {
    return state_->queue.size() + state_->inFlight.size();
}
bool CollectorUpload::sending() const {
    return state_->request != 0;
}
std::uint64_t CollectorUpload::sentCount() const {
    return state_->sent;
}
std::uint64_t CollectorUpload::droppedCount() const {
    return state_->dropped;
}
double CollectorUpload::retryDelaySeconds() const {
    return state_->retryDelay;
}

} // namespace services::reporting

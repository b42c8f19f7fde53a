#pragma once
// Sends reports to a collector in batches: a POST of a JSON array of reports (each as in the
// report file) on the storage client's transfer machinery, so no frame waits on the network.
//
//   reporting.addSink(std::make_shared<CollectorUpload>(app, CollectorOptions{.endpoint = url}));
//
// A batch goes when batchSize reports are queued, or flushInterval after the oldest queued one.
// One batch is in flight at a time. A failed batch (no connection, a time-out, a 5xx, 408 or 429)
// goes back to the front of the queue and is tried again after a pause that doubles with each
// failure up to retryMax; a batch the collector refuses (any other 4xx) is dropped. Beyond
// maxQueued reports the oldest are dropped. What is still queued when the run ends is not sent
// (every report is in the report file as well). Main thread only.

#include "engine/callback_list.hpp"
#include "services/reporting/report.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace engine {
class Application;
}

namespace services::reporting {

struct CollectorOptions {
    std::string endpoint; // https://..., or http:// to a loopback address
    std::size_t batchSize = 20;
    double flushIntervalSeconds = 30;
    std::size_t maxQueued = 500;
    double retryFirstSeconds = 5;
    double retryMaxSeconds = 600;
    long connectTimeoutSeconds = 10;
};

class CollectorUpload final : public ReportSink {
public:
    // Why an endpoint cannot be used (empty when it can).
    static std::string endpointRefusal(const std::string& endpoint);

    // Throws std::invalid_argument with endpointRefusal's reason.
    CollectorUpload(engine::Application& application, CollectorOptions options);
    ~CollectorUpload() override;
    CollectorUpload(const CollectorUpload&) = delete;
    CollectorUpload& operator=(const CollectorUpload&) = delete;

    void deliver(const Report& report) override;
    // Sends what is queued at the next chance, without waiting for a full batch or the interval.
    void flush();

    std::size_t queued() const;
    bool sending() const;
    std::uint64_t sentCount() const;    // reports the collector accepted
    std::uint64_t droppedCount() const; // reports dropped (queue full or refused)
    double retryDelaySeconds() const;   // the pause before the next try; 0 after a success

    struct State; // shared with the completion of a batch in flight

private:
    void tick();

    std::shared_ptr<State> state_;
    engine::ScopedSubscription hook_;
};

} // namespace services::reporting

#pragma once
// The per-frame dispatcher: drives every object read in flight once per frame on the main thread
// (libcurl's multi interface), updates the registry of requests in flight and delivers completion
// callbacks there. Attached to an application once; reads issued without it are refused.
//
//   auto& d = services::storage::Dispatcher::attach(app);   // hooks FrameStage::Dispatch
//   d.progressOf("file.pck");                                // 0..1 of the first matching request
//   d.logRequestsInFlight();                                 // one debug-log line per request

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Application;
}

namespace services::storage {

using RequestId = std::uint64_t;

struct TransferOptions {
    std::string url;
    std::string allowedProtocols; // libcurl protocol list, e.g. "https" or "file"
    bool followRedirects = false; // to https only
    std::size_t bufferBytes = 0;
    std::uint64_t maxBytes = 0;
    long connectTimeoutSeconds = 20;
};

struct TransferOutcome {
    bool ok = false;
    long httpStatus = 0;
    std::string failure; // why it failed, for the log
    std::shared_ptr<std::string> body;
};

class Dispatcher {
public:
    using Completion = std::function<void(TransferOutcome)>;

    // Creates the dispatcher of this application (replacing one of an earlier application) and
    // pumps it in the application's dispatch stage. Attaching the same application again keeps it.
    static Dispatcher& attach(engine::Application& application);
    static Dispatcher* current();
    static void detach(); // drops every request in flight without callbacks (shutdown, tests)

    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    RequestId start(const TransferOptions& options, Completion completion);
    // Forgets the request: no callback will come, its registry entry goes.
    void cancel(RequestId id);
    // One frame's work: moves the transfers on, refreshes progress, delivers completions.
    void pump();
    void setPumpBudget(double seconds) { pumpBudgetSeconds_ = seconds; }

    // Registry of requests in flight: key (the request's address and id) to progress 0..1.
    const std::map<std::string, float>& requestsInFlight() const { return registry_; }
    // Progress of the first request whose key contains the fragment; 0 if none.
    float progressOf(std::string_view fragment) const;
    // Body bytes received so far by a request in flight (also when no size was announced); 0 once
    // it is gone or for an unknown id.
    std::uint64_t bytesReceived(RequestId id) const;
    void logRequestsInFlight() const;
    std::size_t activeCount() const;

    struct Transfer; // one request in flight (private to the implementation)

private:
    explicit Dispatcher(engine::Application& application);
    void finish(Transfer& transfer, int curlCode, std::vector<std::pair<Completion, TransferOutcome>>& done);
    void refreshProgress();

    engine::Application* application_;
    void* multi_ = nullptr; // CURLM*
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
    std::map<std::string, float> registry_;
    RequestId nextId_ = 1;
    double pumpBudgetSeconds_ = 0.004;
};

} // namespace services::storage

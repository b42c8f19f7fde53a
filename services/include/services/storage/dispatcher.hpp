#pragma once
// The per-frame dispatcher: object reads run on a transfer thread (libcurl's multi interface
// there), so no frame waits on the network; once per frame, on the main thread, it takes what that
// thread finished, updates the registry of requests in flight and delivers completion callbacks.
// On the virtual clock (headless) a frame lets the transfer thread make one pass first (and wait
// up to the pump budget for a completion), so headless runs see the same frames as before.
// Attached to an application once; reads issued without it are refused.
//
//   auto& d = services::storage::Dispatcher::attach(app);   // hooks FrameStage::Dispatch
//   d.progressOf("file.pck");                                // 0..1 of the first matching request
//   d.logRequestsInFlight();                                 // one debug-log line per request

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
    // A request with a body: POSTed with this content type (none: a GET), or uploaded with PUT
    // when `put` is set (to a file:// address the body becomes the file).
    std::optional<std::string> requestBody;
    std::string requestContentType = "application/octet-stream";
    bool put = false;
    // Extra request headers ("Name: value"), such as an authorisation; they are never logged.
    std::vector<std::string> requestHeaders;
    // When set, the body goes to this file as it arrives (under a temporary name, synced and
    // renamed into place once whole, removed on failure) instead of into memory.
    std::filesystem::path file;
};

struct TransferOutcome {
    bool ok = false;
    long httpStatus = 0;
    std::string failure;               // why it failed, for the log
    std::shared_ptr<std::string> body; // null when written to a file
    std::filesystem::path file;        // the file written whole, when the request wrote one
    std::filesystem::path syncedFile;  // its synced temporary until the owner takes it (internal)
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
    // One frame's work: takes the transfer thread's completions and progress, delivers completions.
    void pump();
    // The longest a virtual-clock frame waits for a completion after the transfer thread's pass.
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

    struct Transfer; // one request on the transfer thread (private to the implementation)

private:
    struct Request { // the main thread's side of a request in flight
        std::string key;
        Completion completion;
        std::uint64_t received = 0;
    };
    struct Progress {
        std::uint64_t received = 0;
        std::uint64_t expected = 0;
    };
    struct Finished {
        RequestId id = 0;
        TransferOutcome outcome;
    };

    explicit Dispatcher(engine::Application& application);
    void startWorker();
    void run(); // the transfer thread
    void waitForPass(std::unique_lock<std::mutex>& lock);
    std::shared_ptr<std::string> freshBody();

    engine::Application* application_;
    void* multi_ = nullptr; // CURLM*, driven only by the transfer thread
    std::map<RequestId, Request> requests_;
    std::map<std::string, float> registry_;
    RequestId nextId_ = 1;
    double pumpBudgetSeconds_ = 0.004;
    std::shared_ptr<std::string> spareBody_; // the last delivered body, reused once nobody holds it
    std::chrono::steady_clock::time_point lastActive_{};

    // Shared with the transfer thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable passed_;
    std::vector<std::unique_ptr<Transfer>> toStart_;
    std::vector<RequestId> toCancel_;
    std::vector<Finished> finished_;
    std::map<RequestId, Progress> progress_;
    std::uint64_t passesWanted_ = 0;
    std::uint64_t passesDone_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace services::storage

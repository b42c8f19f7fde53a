#pragma once
// The remote services of the application: one per process. Their start checks, on a worker
// thread, what they need on this machine (a project named by the deployment settings, a
// well-formed database address, the transfer library); the answer is posted to the main loop and
// taken there once per frame, so nothing the scenes read is ever written from the worker. The
// worker begins at the frame after the one that asked: loading the transfer library does not
// compete with the first frame, and a run that ends within that frame calls the check off.
//
//   auto& remote = services::remote::RemoteServices::Instance();
//   remote.configure({.projectId = "ulo-local", .databaseUrl = "https://db.example"}); // launcher
//   remote.CheckAndFixDependenciesAsync();      // home scene; later calls do nothing
//   if (auto app = remote.DefaultInstance()) {  // main thread; null until ready or when unavailable
//       ... app->databaseUrl ...
//   }
//
// When the dependencies are available the handle is made on the main thread, the database address
// is applied to it and the remote services' login event is reported, once per run. Otherwise one
// error line with the dependency status goes to the debug log and DefaultInstance() stays null.
// The handle lives for the whole process, so an answer that comes after its scene has gone finds
// nothing to reach: scenes read the handle, or listen with a subscription that ends with them.

#include "engine/callback_list.hpp"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace services::remote {

// What the remote services stand on, as the check found it.
enum class DependencyStatus {
    Pending,            // not checked yet, or the answer has not reached the main loop
    Available,          // everything is in place
    UnavailableMissing, // the deployment settings name no project or no database
    UnavailableInvalid, // a setting is malformed (the project id, the database address)
    UnavailableLibrary, // the transfer library cannot be loaded
    UnavailableOther,   // the check itself failed
};

std::string_view statusName(DependencyStatus status); // "Available", "UnavailableInvalid", ...

struct DependencyAnswer {
    DependencyStatus status = DependencyStatus::Pending;
    std::string detail; // why, when unavailable; never holds an address or a credential
};

// What the check needs; the database address itself comes from the remote database's settings.
struct RemoteServicesConfig {
    std::string projectId;
    std::string databaseUrl; // https, http to a loopback address, or file://
};

// The default application of the remote services, once they are ready.
struct RemoteApp {
    std::string projectId;
    std::string databaseUrl; // applied on the main thread when the handle is made
};

// The check the worker runs: cheap and local (no network round-trip).
DependencyAnswer checkDependencies(const RemoteServicesConfig& config);

class RemoteServices {
public:
    static RemoteServices& Instance();

    ~RemoteServices();
    RemoteServices(const RemoteServices&) = delete;
    RemoteServices& operator=(const RemoteServices&) = delete;

    // The deployment settings; taken before the start (later ones are ignored with a warning).
    void configure(RemoteServicesConfig config);

    // Starts the check once per run on a worker thread, which begins at the next frame; its
    // answer is taken by the running application's frame loop. Later calls do nothing. Main thread.
    void CheckAndFixDependenciesAsync();

    // Runs the check now if it is still waiting for its frame, and waits for it to finish.
    void waitForCheck();

    // Calls off a check still waiting for its frame (it never answers) and waits for one that has
    // begun. The launcher calls it before main returns: a check left running into the exit
    // handlers met the transfer and crypto libraries tearing themselves down (a hang or a crash).
    void endCheck();

    // Main thread. Null until the answer has been taken, and for good when unavailable.
    std::shared_ptr<const RemoteApp> DefaultInstance() const { return app_; }
    DependencyStatus status() const { return answer_.status; }
    bool started() const { return started_; }

    // Called on the main thread when the answer is taken and the services are ready (with the
    // handle) or unavailable (with null). Keep the token in the listener's owner.
    engine::Subscription addReadyListener(std::function<void(std::shared_ptr<const RemoteApp>)> listener);

    // Takes the answer if the worker has posted it; the frame hook calls this. False while pending.
    bool takeAnswer();

    // Tests: a check of their own (it runs on the worker thread), and a fresh run.
    using Check = std::function<DependencyAnswer(const RemoteServicesConfig&)>;
    void setCheckForTesting(Check check) { check_ = std::move(check); }
    void resetForTesting();

private:
    struct Gate; // when the worker may begin: it waits for go or call-off
    RemoteServices() = default;
    void deliver(const DependencyAnswer& answer);
    void finishWorker(bool run);

    RemoteServicesConfig config_;
    Check check_;
    bool started_ = false;
    std::thread worker_;
    std::shared_ptr<Gate> gate_;
    int framesSinceStart_ = 0;
    std::future<DependencyAnswer> pending_; // the worker's answer, posted through its promise
    engine::ScopedSubscription hook_;
    DependencyAnswer answer_;
    std::shared_ptr<const RemoteApp> app_;
    engine::CallbackList<std::shared_ptr<const RemoteApp>> listeners_;
};

} // namespace services::remote

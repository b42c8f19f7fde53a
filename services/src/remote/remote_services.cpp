/*
 * Decides once per run whether the remote project and its database can be used, then tells the
 * listeners. CheckAndFixDependenciesAsync starts a worker that waits at a gate; a Dispatch hook
 * opens the gate on its second call and polls a future until the answer is there. The worker uses
 * its own copies of the check and the settings and shares just the gate and the future's state;
 * app_, answer_ and the listeners stay outside it. Settings must be given before the start,
 * because they are frozen from then on.
 */
#include "services/remote/remote_services.hpp"

#include "../storage/curl_library.hpp"
#include "engine/application.hpp"
#include "engine/log.hpp"
#include "services/reporting/reporting.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace services::remote {
namespace {

using storage::CurlLibrary;

// An upper limit, not a fixed pause: wait_for returns as soon as the answer is there. A check of
// 40 ms is answered after about ten headless frames.
constexpr auto kHeadlessWaitPerFrame = std::chrono::milliseconds(4);

bool isPlainProjectId(const std::string& id) {
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// "file://folder/inside": a folder of the data folder, made of plain names (no "..", no "//").
bool isPlainRelativeFolder(std::string_view rest) {
    if (rest.empty() || rest.front() == '/' || rest.back() == '/') {
        return false;
    }
    // For "a/b" (size 3) the names span 0 to 1 and 2 to 3, then start is 4 and the loop ends. The
    // last name has no slash after it, so min turns npos into the size.
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view name = rest.substr(start, end - start);
        if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// A name like "127.example.com" is not the loopback address: only a literal 127.x.y.z is.
bool isLoopbackHost(const std::string& host) {
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    return host == "localhost" || host == "[::1]";
}

// The address as libcurl reads it: a scheme it supports, a host for the web schemes, no credential.
std::string addressProblem(const CurlLibrary& curl, const std::string& url) {
    const std::string invalid =
        "the database address is not a well-formed https, loopback http or file address";
    CURLU* parsed = curl.url();
    if (!parsed) {
        return "the transfer library could not read an address";
    }
    std::string problem;
    // url_get allocates the text, so it is copied and then released through curl's own free. A
    // part the address lacks comes back as an empty string.
    const auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string out;
        if (curl.url_get(parsed, which, &text, 0) == CURLUE_OK && text) {
            out = text;
        }
        curl.free(text);
        return out;
    };
    if (curl.url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = invalid;
    } else {
        const std::string scheme = part(CURLUPART_SCHEME);
        const std::string host = part(CURLUPART_HOST);
        // Tested before the scheme, so that a credential is refused for https, http and file
        // alike.
        if (!part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty()) {
            problem = "the database address carries a credential (give it as the database's access token)";
        } else if (scheme == "https") {
            problem = host.empty() ? invalid : "";
        } else if (scheme == "http") {
            problem = isLoopbackHost(host) ? "" : "the database address is plain http to another machine";
        } else if (scheme == "file") {
            problem = part(CURLUPART_PATH).size() > 1 ? "" : invalid;
        } else {
            problem = invalid;
        }
    }
    // The branches above set problem instead of returning, so that the handle is released on every
    // path.
    curl.url_cleanup(parsed);
    return problem;
}

} // namespace

std::string_view statusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Pending:
        return "Pending";
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableLibrary:
        return "UnavailableLibrary";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can still
    // warn when a new status is left out of the switch.
    return "UnavailableOther";
}

// The cheap tests on the settings come first, so a missing or malformed project is reported before
// libcurl is loaded. Absent settings give UnavailableMissing, malformed ones UnavailableInvalid.
// An empty detail goes with Available.
DependencyAnswer checkDependencies(const RemoteServicesConfig& config) {
    using S = DependencyStatus;
    if (config.projectId.empty()) {
        return {S::UnavailableMissing, "the deployment settings name no remote-services project"};
    }
    if (!isPlainProjectId(config.projectId)) {
        return {S::UnavailableInvalid, "the project id is not 1 to 64 letters, digits, '-' or '_'"};
    }
    if (config.databaseUrl.empty()) {
        return {S::UnavailableMissing, "the deployment settings name no remote database"};
    }
    const CurlLibrary* curl = nullptr;
    try {
        curl = &CurlLibrary::get();
    } catch (const std::exception& e) {
        return {S::UnavailableLibrary, e.what()};
    }
    const std::string filePrefix = "file://";
    if (config.databaseUrl.rfind(filePrefix, 0) == 0 && config.databaseUrl.size() > filePrefix.size() &&
        config.databaseUrl[filePrefix.size()] != '/') {
        if (isPlainRelativeFolder(std::string_view(config.databaseUrl).substr(filePrefix.size()))) {
            return {S::Available, {}};
        }
        return {S::UnavailableInvalid, "the database folder is not a plain folder of the data folder"};
    }
    if (auto problem = addressProblem(*curl, config.databaseUrl); !problem.empty()) {
        return {S::UnavailableInvalid, std::move(problem)};
    }
    return {S::Available, {}};
}

// Holds the worker back until it is told to run or to leave. The state leaves Waiting once and
// then stays, so the first of Go and CalledOff wins and a later open merely learns which it was.
struct RemoteServices::Gate {
    enum class State { Waiting, Go, CalledOff };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Waiting;

    // Returns the state the worker goes (or went) by.
    State open(State to) {
        State now;
        {
            const std::lock_guard lock(mutex);
            if (state == State::Waiting) {
                state = to;
            }
            now = state;
        }
        changed.notify_all();
        return now;
    }
    bool pass() {
        std::unique_lock lock(mutex);
        // The predicate covers an open that came before this wait as well as spurious wake-ups.
        changed.wait(lock, [this] { return state != State::Waiting; });
        return state == State::Go;
    }
};

RemoteServices& RemoteServices::Instance() {
    static RemoteServices instance;
    return instance;
}

// The worker must be joined first: destroying a joinable std::thread ends the program.
RemoteServices::~RemoteServices() {
    endCheck();
}

// Opens the gate before joining, since a worker still waiting in pass would never return. If the
// gate is already at Go, even run == false waits for the whole check, and its answer stays in
// pending_ for takeAnswer.
void RemoteServices::finishWorker(bool run) {
    const bool calledOff =
        gate_ && gate_->open(run ? Gate::State::Go : Gate::State::CalledOff) == Gate::State::CalledOff;
    if (worker_.joinable()) {
        worker_.join();
    }
    if (calledOff) { // no answer will come: the frames stop asking for one
        // A promise destroyed without a value makes its future ready with a broken_promise error,
        // which get() in takeAnswer would throw.
        pending_ = {};
        hook_.reset();
    }
}

void RemoteServices::waitForCheck() {
    finishWorker(true);
}

void RemoteServices::endCheck() {
    finishWorker(false);
}

// deliver builds the RemoteApp from config_ while the worker checked a copy, so a change after the
// start would publish settings that were not checked.
void RemoteServices::configure(RemoteServicesConfig config) {
    if (started_) {
        engine::Log::warning("The remote services have started: their settings stay as they were");
        return;
    }
    config_ = std::move(config);
}

void RemoteServices::CheckAndFixDependenciesAsync() {
    if (started_) {
        return;
    }
    auto* application = engine::Application::current();
    if (!application) {
        engine::Log::warning("The remote services start with a running application");
        return;
    }
    // Set only once an application is there, so a call that came too early can be repeated.
    started_ = true;
    std::promise<DependencyAnswer> answer;
    pending_ = answer.get_future();
    gate_ = std::make_shared<Gate>();
    framesSinceStart_ = 0;
    worker_ = std::thread([check = check_ ? check_ : Check(&checkDependencies), config = config_,
                           answer = std::move(answer), gate = gate_]() mutable {
        if (!gate->pass()) {
            return; // called off: the promise goes unfulfilled and nobody waits on it
        }
        DependencyAnswer found;
        // An exception leaving a thread function ends the program, so each one becomes an answer,
        // and the future is fulfilled on all these paths.
        try {
            found = check(config);
        } catch (const std::exception& e) {
            found = {DependencyStatus::UnavailableOther, e.what()};
        } catch (...) {
            found = {DependencyStatus::UnavailableOther, "the check failed"};
        }
        answer.set_value(std::move(found));
    });
    hook_ = application->addHook(engine::FrameStage::Dispatch, [this, application](float) {
        if (++framesSinceStart_ == 2) {
            gate_->open(Gate::State::Go); // the frame that asked has been drawn
        }
        // Virtual-clock frames are far shorter than the check: each gives it a little real time,
        // so its answer comes a few frames in, not seconds of application time later.
        if (framesSinceStart_ >= 2 && application->headless() && pending_.valid()) {
            pending_.wait_for(kHeadlessWaitPerFrame);
        }
        takeAnswer();
    });
}

// Returns true once an answer has been taken. get() leaves the future invalid, so later calls take
// the first branch and deliver is not run twice for one check.
bool RemoteServices::takeAnswer() {
    if (!pending_.valid()) {
        return answer_.status != DependencyStatus::Pending;
    }
    if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    const DependencyAnswer answer = pending_.get();
    if (worker_.joinable()) {
        worker_.join(); // it has posted its answer: only its return is left
    }
    deliver(answer);
    return true;
}

void RemoteServices::deliver(const DependencyAnswer& answer) {
    hook_.reset();
    answer_ = answer;
    // takeAnswer reads Pending as "no answer yet", so a finished check may not leave that status
    // behind.
    if (answer.status == DependencyStatus::Pending) {
        answer_ = {DependencyStatus::UnavailableOther, "the check gave no answer"};
    }
    if (answer_.status == DependencyStatus::Available) {
        auto app = std::make_shared<RemoteApp>();
        app->projectId = config_.projectId;
        app->databaseUrl = config_.databaseUrl;
        app_ = std::move(app);
        engine::Log::info("Remote services ready: project " + config_.projectId);
        reporting::Reporting::current().analytics().logLoginEvent();
    } else {
        engine::Log::error("Could not resolve all remote services dependencies: " +
                           std::string(statusName(answer_.status)) + " (" + answer_.detail + ")");
    }
    // Comes last, so that listeners find answer_ and app_ already set. After a failed check they
    // are handed an empty pointer.
    listeners_.invoke(app_);
}

engine::Subscription
RemoteServices::addReadyListener(std::function<void(std::shared_ptr<const RemoteApp>)> listener) {
    return listeners_.add(std::move(listener));
}

// endCheck has to come first, because it needs the gate to release and join the worker. A check
// that had already run leaves its answer in pending_, which is discarded here.
void RemoteServices::resetForTesting() {
    endCheck();
    gate_.reset();
    hook_.reset();
    pending_ = {};
    config_ = {};
    check_ = {};
    started_ = false;
    answer_ = {};
    app_.reset();
    listeners_ = {};
}

} // namespace services::remote

/*
 * Answers questions about the machine and passes small requests on to the desktop through SDL.
 * What has to be remembered sits in one process-wide state object that the methods reach through a
 * single accessor. Opening links and the screen saver depend on the desktop flag in that state, so
 * it has to be set before those calls can reach SDL. The clipboard goes by whether SDL's video
 * subsystem is running instead.
 */
#include "engine/platform.hpp"

#include "engine/log.hpp"
#include "engine/time.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <thread>

namespace engine {
namespace {

// The initial values are also what reset() restores, so a new member needs one that means nothing
// has happened yet.
struct PlatformState {
    std::filesystem::path dataPath;
    // Empty means the real interfaces are asked; a set value wins over them.
    std::optional<NetworkReachability> reachabilityOverride;
    std::vector<std::string> opened;
    bool desktop = false;
    bool quit = false;
    SleepTimeout sleep = SleepTimeout::SystemSetting;
    // Means nothing until hasProbe is true.
    std::chrono::steady_clock::time_point probedAt{};
    NetworkReachability probed = NetworkReachability::NotReachable;
    bool hasProbe = false;
    std::string clipboard; // without a video system
};

PlatformState& state() {
    static PlatformState s;
    return s;
}

NetworkReachability probeInterfaces() {
    ifaddrs* list = nullptr;
    // A failed call leaves no list to free, hence the early return.
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        const bool usable =
            (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
        // ifa_addr can be null, so it is tested before the family is read. The list can hold
        // several entries for one interface; one with an IPv4 or IPv6 address is enough.
        const bool hasAddress =
            i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        if (usable && hasAddress) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

} // namespace

std::filesystem::path Platform::persistentDataPath() {
    auto& s = state();
    // Looked up once and then kept. A path set by the caller wins, and setting an empty one brings
    // the lookup back.
    if (s.dataPath.empty()) {
        // An empty or relative XDG_DATA_HOME is to be ignored; SDL would put the folder at the
        // root of the file system (/Ulo/Ulo/) or under the current folder.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] != '/') {
            ::unsetenv("XDG_DATA_HOME");
        }
        // SDL allocates the text, so it is copied and then given back with SDL_free.
        if (char* pref = SDL_GetPrefPath("Ulo", "Ulo")) {
            s.dataPath = pref;
            SDL_free(pref);
        } else {
            s.dataPath = std::filesystem::temp_directory_path() / "ulo";
            Log::warning("No preference folder available; using " + s.dataPath.string());
        }
    }
    return s.dataPath;
}

void Platform::setPersistentDataPath(std::filesystem::path path) {
    state().dataPath = std::move(path);
}

NetworkReachability Platform::internetReachability() {
    auto& s = state();
    if (s.reachabilityOverride) {
        return *s.reachabilityOverride;
    }
    // The loading scene asks every frame; the interfaces are looked at twice a second at most.
    const auto now = std::chrono::steady_clock::now();
    // After a probe at 0 ms, a call at 400 ms gets the kept answer and one at 501 ms looks again.
    if (!s.hasProbe || now - s.probedAt > std::chrono::milliseconds(500)) {
        s.probed = probeInterfaces();
        s.probedAt = now;
        s.hasProbe = true;
    }
    return s.probed;
}

void Platform::setReachabilityOverride(std::optional<NetworkReachability> value) {
    state().reachabilityOverride = value;
}

std::optional<NetworkReachability> Platform::reachabilityOverride() {
    return state().reachabilityOverride;
}

unsigned Platform::usableCores() {
    // The affinity mask may be narrower than the machine: a process held to 2 of 16 cores gets 2.
    // The fallback may report 0 for unknown, so 1 is the floor there too.
    if (cpu_set_t allowed; sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string Platform::deviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (in && std::getline(in, model) && !model.empty()) {
        return model;
    }
    return std::string("Desktop (") + SDL_GetPlatform() + ")";
}

bool Platform::isOpenableURL(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        return url.size() > p.size() && std::equal(p.begin(), p.end(), url.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!(startsWith("https://") || startsWith("http://") || startsWith("mailto:"))) {
        return false;
    }
    // No spaces or control characters: the address goes to another program as one argument.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // As a signed char, a UTF-8 byte would be negative and count as a control character.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool Platform::openURL(std::string_view url) {
    if (!isOpenableURL(url)) {
        Log::error("Refused to open the address \"" + std::string(url) +
                   "\": only web and mail addresses open");
        return false;
    }
    auto& s = state();
    // Recorded before the desktop is asked, so the list also holds addresses that were only logged
    // or failed to open.
    s.opened.emplace_back(url);
    if (!s.desktop) {
        Log::info("Open URL: " + std::string(url));
        return true;
    }
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        Log::error(std::string("Could not open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

const std::vector<std::string>& Platform::openedURLs() {
    return state().opened;
}

void Platform::setDesktopAvailable(bool available) {
    // Only the flag changes: a sleep timeout chosen earlier reaches SDL at the next
    // setSleepTimeout().
    state().desktop = available;
}

void Platform::quit() {
    state().quit = true;
}
bool Platform::quitRequested() {
    return state().quit;
}

void Platform::setSleepTimeout(SleepTimeout timeout) {
    auto& s = state();
    s.sleep = timeout;
    if (s.desktop) {
        if (timeout == SleepTimeout::NeverSleep) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
}

SleepTimeout Platform::sleepTimeout() {
    return state().sleep;
}

void Platform::setTargetFrameRate(int fps) {
    Time::setTargetFrameRate(fps);
}

void Platform::setClipboardText(const std::string& text) {
    // Without video, or when SDL refuses the text, it is kept in the state instead.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0) {
        return;
    }
    state().clipboard = text;
}

std::string Platform::clipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (char* text = SDL_GetClipboardText()) {
            std::string out = text;
            SDL_free(text);
            return out;
        }
    }
    return state().clipboard;
}

void Platform::reset() {
    auto& s = state();
    // Set aside because the fresh state would turn it off, and openURL() would then only log.
    const bool desktop = s.desktop;
    s = PlatformState{};
    s.desktop = desktop;
}

} // namespace engine

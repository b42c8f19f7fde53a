#pragma once
// Platform services: the data folder, network reachability, device model, opening addresses,
// quitting, screen sleep and frame rate. Headless runs keep the same answers without a desktop.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class SleepTimeout { SystemSetting, NeverSleep };

class Platform {
public:
    // The folder where progress and drawings live: SDL's preference path unless overridden.
    static std::filesystem::path persistentDataPath();
    static void setPersistentDataPath(std::filesystem::path path);

    // A real look at the machine's network interfaces, unless tests or the debug panel override it.
    static NetworkReachability internetReachability();
    static void setReachabilityOverride(std::optional<NetworkReachability> value);
    static std::optional<NetworkReachability> reachabilityOverride();

    static std::string deviceModel();

    // Only web (http, https) and mailto addresses are opened; anything else is refused and logged.
    static bool openURL(std::string_view url);
    static const std::vector<std::string>& openedURLs(); // what was opened, for tests
    static bool isOpenableURL(std::string_view url);
    // Headless runs record addresses instead of starting a browser.
    static void setDesktopAvailable(bool available);

    static void quit();
    static bool quitRequested();

    static void setSleepTimeout(SleepTimeout timeout);
    static SleepTimeout sleepTimeout();

    static void setTargetFrameRate(int fps);

    // The cores this process may run on (taskset, a container's cpuset), not the machine's.
    static unsigned usableCores();

    // The system clipboard (SDL's, with a window); headless runs keep one of their own.
    static void setClipboardText(const std::string& text);
    static std::string clipboardText();

    static void reset(); // back to defaults (tests)
};

} // namespace engine

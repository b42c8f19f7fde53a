#pragma once
// The three usage-reporting facilities the scenes call. All calls are made on the main thread and
// return at once; delivery is the facility's concern and nothing waits for it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace services::reporting {

// Screen views, and events of a category, an action and an optional whole-number value.
class ScreenEventReporter {
public:
    virtual ~ScreenEventReporter() = default;
    virtual void reportScreenView(const std::string& screenName) = 0;
    virtual void reportEvent(const std::string& category, const std::string& action,
                             std::optional<std::int64_t> value = std::nullopt) = 0;
};

// The remote services' analytics.
class RemoteAnalytics {
public:
    virtual ~RemoteAnalytics() = default;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameterName,
                          const std::string& parameterValue) = 0;
    virtual void setCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
    virtual void logLoginEvent() = 0;
};

using AppEventParameters = std::map<std::string, std::string>;

// The social-network app-events service.
class AppEventsService {
public:
    virtual ~AppEventsService() = default;
    // The completion (if any) runs once the service is initialised, on the main thread.
    virtual void init(std::function<void()> onInitialised = {}) = 0;
    virtual bool isInitialized() const = 0;
    virtual void activateApp() = 0;
    virtual void logAppEvent(const std::string& eventName, std::optional<float> value = std::nullopt,
                             const AppEventParameters& parameters = {}) = 0;
};

} // namespace services::reporting

#pragma once
// The screen-and-event reporter as a scene holds it (the "analytics reporter"): a component the
// scene controllers reference from their scene file and report through.

#include "engine/component.hpp"
#include "engine/reflection.hpp"

#include <cstdint>
#include <string>

namespace settings {

class AnalyticsReporter : public engine::Component {
public:
    void LogScreen(const std::string& screenName);
    void LogEvent(const std::string& category, const std::string& action);
    void LogEvent(const std::string& category, const std::string& action, std::int64_t value);

    static void reflect(engine::TypeBuilder<AnalyticsReporter>& t) {
        t.operation("LogScreen", &AnalyticsReporter::LogScreen);
    }
};

} // namespace settings

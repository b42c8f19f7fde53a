#pragma once
// A headless application as the scene tests use it: the harness with a display, the audio engine
// behind the sound service, and (unless asked not to) a reporting of its own. Torn down in the
// reverse order.

#include "audio/engine.hpp"
#include "engine/render/display.hpp"
#include "engine/testing/harness.hpp"
#include "services/reporting/reporting.hpp"

#include <memory>

namespace test_support {

class HeadlessApp {
public:
    enum class Reporting { Own, None };

    explicit HeadlessApp(const engine::testing::HarnessOptions& options,
                         Reporting reporting = Reporting::Own);
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    engine::testing::Harness& harness() { return *harness_; }
    audio::Engine& audio() { return *audio_; }
    // Only with Reporting::Own.
    services::reporting::ScopedReporting& reporting() { return *reporting_; }

private:
    std::unique_ptr<audio::Engine> audio_;
    std::unique_ptr<engine::testing::Harness> harness_;
    std::unique_ptr<engine::Display> display_;
    std::unique_ptr<services::reporting::ScopedReporting> reporting_;
};

} // namespace test_support

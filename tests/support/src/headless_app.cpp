/*
 * Builds the headless application and takes it down by hand, keeping the audio engine alive for as
 * long as the sound service refers to it.
 */
#include "test_support/headless_app.hpp"

#include "services/sound.hpp"

namespace test_support {

HeadlessApp::HeadlessApp(const engine::testing::HarnessOptions& options, Reporting reporting) {
    harness_ = std::make_unique<engine::testing::Harness>(options);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    if (reporting == Reporting::Own) {
        reporting_ = std::make_unique<services::reporting::ScopedReporting>();
    }
}

HeadlessApp::~HeadlessApp() {
    // Explicit resets let the uninstall run between them; the members' own destruction would start
    // only after this body.
    reporting_.reset();
    services::Sound::uninstall();
    display_.reset();
    harness_.reset();
    audio_.reset();
}

} // namespace test_support

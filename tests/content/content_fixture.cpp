/*
 * Sets up and takes down the surroundings of a package test, and writes the package files it
 * needs. Set-up goes from the application and audio engine to the sound service, then to the
 * shared manager and its connection to a temporary bucket. Writing a half into the bucket makes it
 * downloadable, while writing it into the data folder makes it look already downloaded. Log and
 * capture log are emptied last, so tests count only their own events.
 */
#include "content_fixture.hpp"

#include "audio/content_writer.hpp"
#include "engine/assets/bundle_writer.hpp"
#include "engine/files.hpp"
#include "engine/platform.hpp"
#include "services/sound.hpp"
#include "services/storage/dispatcher.hpp"

#include <chrono>
#include <thread>

using namespace content;

namespace content_test {

void PackageTest::SetUp() {
    engine::testing::HarnessOptions options;
    harness_ = std::make_unique<engine::testing::Harness>(options);
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    bucket_ = engine::testing::makeTempFolder("ulo-bucket");
    DLCManager::ResetForTests();
    dlc().init();
    // The endpoint must be set before connectCloud(), so that the connection uses the temporary
    // folder.
    useEndpoint("file://" + bucket_.string());
    dlc().connectCloud();
    engine::Log::clear();
    audio_->clearCaptureLog();
}

// The manager and the services go first, because the sound service was installed with references
// to the application and the audio engine destroyed after it.
void PackageTest::TearDown() {
    DLCManager::ResetForTests();
    services::storage::Dispatcher::detach();
    services::Sound::uninstall();
    harness_.reset();
    audio_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(bucket_, ec);
}

void PackageTest::useEndpoint(const std::string& endpoint) {
    services::storage::StorageSettings settings;
    settings.endpoint = endpoint;
    dlc().setStorageSettings(settings);
}

std::filesystem::path PackageTest::bucketFolder(const std::string& id) const {
    // The application id is part of the path, so switching to staging data also changes where
    // files must be put.
    return bucket_ / DLCManager::Instance().getBaseAppId() / id;
}

std::filesystem::path PackageTest::localFolder(const std::string& id) const {
    return engine::Platform::persistentDataPath() / id;
}

void PackageTest::writeHalf(const DlcData& d, Half half, const std::filesystem::path& folder,
                            std::size_t audioPadding) {
    std::filesystem::create_directories(folder);
    const std::string& bundle = half == Half::Amorce ? d.m_bundleAmorceFileName : d.m_bundleFullFileName;
    const std::string& audioFile =
        half == Half::Amorce ? d.m_audioDataAmorceFilename : d.m_audioDataFullFilename;
    const std::string& bank = half == Half::Amorce ? d.m_soundAmorceBankname : d.m_soundFullBankname;
    // Timer packages have no bundle name and get only the audio file.
    if (!bundle.empty()) {
        engine::BundleWriter writer(bundle);
        if (half == Half::Amorce) {
            for (const auto& scene : d.m_typeOfSceneArray) {
                if (scene) {
                    writer.addScene(*scene, R"({"objects": [{"name": ")" + *scene + R"("}]})");
                }
            }
        }
        writer.addPicture("background.png", std::string(64, '\x89'));
        std::string error;
        ASSERT_TRUE(writer.write(folder / bundle, &error)) << error;
        ASSERT_TRUE(engine::writeFileAtomically(folder / (bundle + ".manifest"), writer.manifestText()));
    }
    audio::PackageWriter package;
    package.add(bank, audio::BankWriter().text());
    if (audioPadding > 0) {
        std::string noise(audioPadding, '\0');
        // The fixed seed gives the same bytes on every run. Taking the top byte avoids the short
        // cycles in the low bits of such a generator.
        std::uint32_t x = 12345;
        for (auto& c : noise) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        package.add("media/padding.bin", noise);
    }
    std::string error;
    ASSERT_TRUE(package.write(folder / audioFile, error)) << error;
}

int PackageTest::captured(audio::CallKind kind, const std::string& name) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        n += e.kind == kind && e.name == name ? 1 : 0;
    }
    return n;
}

int PackageTest::capturedKind(audio::CallKind kind) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        n += e.kind == kind ? 1 : 0;
    }
    return n;
}

bool PackageTest::runRealtimeUntil(const std::function<bool()>& condition, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        harness_->frame();
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    // One last check, so a condition met during the final sleep still counts.
    return condition();
}

} // namespace content_test

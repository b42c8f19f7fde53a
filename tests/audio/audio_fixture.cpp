/*
 * Gives each test an engine over its own temporary folder and records what the engine produces:
 * log lines, mixed samples and callbacks. Tests write packages into the folder, load them, post
 * events and call run to advance the clock; the counting and level functions then read the
 * records.
 */
#include "audio_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace audio_test {

void AudioFixture::SetUp() {
    std::random_device seed;
    // The random suffix keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("ulo_audio_test_" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    makeEngine();
}

void AudioFixture::TearDown() {
    // The engine goes before its folder, and the error code keeps a failed removal from throwing.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void AudioFixture::makeEngine(EngineConfig config) {
    // The old engine is destroyed before its successor is built; log_ and mix_ are not cleared and
    // keep its output.
    engine_.reset();
    config.logSink = [this](LogLevel level, std::string_view text) {
        log_.push_back({level, std::string(text)});
    };
    engine_ = std::make_unique<Engine>(config);
    // The tap delivers interleaved stereo, two floats a frame, so 100 frames add 200 values to
    // mix_.
    engine_->setMixTap(
        [this](const float* data, std::size_t frames) { mix_.insert(mix_.end(), data, data + 2 * frames); });
    engine_->addBasePath(folder_);
}

const std::vector<std::uint8_t>& AudioFixture::toneMedia() {
    static const std::vector<std::uint8_t> media = audio_demo::encodeOgg(audio_demo::sine(440.0, 0.5, 0.25));
    return media;
}

const std::vector<std::uint8_t>& AudioFixture::longMedia() {
    static const std::vector<std::uint8_t> media = audio_demo::encodeOgg(audio_demo::sine(440.0, 2.0, 0.25));
    return media;
}

void AudioFixture::writePackage(const std::string& packageName, const std::string& bankName,
                                const BankWriter& bank,
                                const std::map<std::string, std::vector<std::uint8_t>>& media) {
    PackageWriter package;
    package.add(bankName, bank.text());
    for (const auto& [name, bytes] : media) {
        package.add(name, bytes);
    }
    std::string error;
    ASSERT_TRUE(package.write(folder_ / packageName, error)) << error;
}

void AudioFixture::loadContent(const BankWriter& bank,
                               const std::map<std::string, std::vector<std::uint8_t>>& media) {
    auto all = media;
    // emplace does not overwrite, so a test that passes its own tone.ogg or long.ogg keeps it.
    all.emplace("tone.ogg", toneMedia());
    all.emplace("long.ogg", longMedia());
    writePackage("Test.pck", "Test.bnk", bank, all);
    ASSERT_TRUE(engine_->loadFilePackage("Test.pck"));
    ASSERT_TRUE(engine_->loadBank("Test.bnk"));
}

void AudioFixture::run(double seconds) {
    double end = engine_->time() + seconds;
    // run(0.04) makes two steps of 1/60 s and one of about 0.0067 s. The margin of 1e-9 stops
    // rounding in the summed time from causing one more, tiny step.
    while (engine_->time() < end - 1e-9) {
        engine_->advance(std::min(kFrame, end - engine_->time()));
        engine_->deliverCallbacks();
    }
}

PlayingId AudioFixture::postRecorded(const std::string& event, std::uint32_t flags, std::uint64_t cookie) {
    return engine_->postEvent(
        event, kObject, "TestObject", flags,
        [this](const CallbackInfo& info) {
            delivered_.push_back({engine_->time(), info});
        },
        cookie);
}

std::vector<std::string> AudioFixture::labels() const {
    std::vector<std::string> out;
    for (const Delivered& d : delivered_) {
        out.push_back(d.info.kind == CallbackKind::Marker ? d.info.label : "<end>");
    }
    return out;
}

std::size_t AudioFixture::countLog(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.end(), [&](const LogLine& l) { return l.level == level; }));
}

std::size_t AudioFixture::countLogContaining(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(
        log_.begin(), log_.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

double AudioFixture::rms(double from, double to) const {
    // Truncating to a whole frame before doubling keeps the index even, on the first channel: at a
    // rate of 1000, 0.0015 s is frame 1 and index 2.
    auto a = static_cast<std::size_t>(from * kSampleRate) * 2;
    auto b = std::min(mix_.size(), static_cast<std::size_t>(to * kSampleRate) * 2);
    // The end is clipped to what has been recorded, so the range can be empty; returning 0 avoids
    // a division by zero.
    if (b <= a) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        sum += static_cast<double>(mix_[i]) * mix_[i];
    }
    return std::sqrt(sum / static_cast<double>(b - a));
}

double AudioFixture::peak(double from, double to) const {
    auto a = static_cast<std::size_t>(from * kSampleRate) * 2;
    auto b = std::min(mix_.size(), static_cast<std::size_t>(to * kSampleRate) * 2);
    double p = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        p = std::max(p, static_cast<double>(std::fabs(mix_[i])));
    }
    return p;
}

} // namespace audio_test

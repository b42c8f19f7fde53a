#pragma once

#include "audio/content_writer.hpp"
#include "audio/engine.hpp"
#include "tone_encoder.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace audio_test {

using namespace audio;

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr ObjectId kObject = 42;

struct LogLine {
    LogLevel level;
    std::string text;
};

struct Delivered {
    double time; // engine clock when delivered
    CallbackInfo info;
};

// A headless engine over a temporary folder, with a log sink, a mix tap and callback recording.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Media shared by the tests: "tone.ogg" (0.5 s, 440 Hz, peak 0.25) and "long.ogg" (2 s).
    static const std::vector<std::uint8_t>& toneMedia();
    static const std::vector<std::uint8_t>& longMedia();

    // Writes `bank` and the given media into package `packageName` in the folder.
    void writePackage(const std::string& packageName, const std::string& bankName, const BankWriter& bank,
                      const std::map<std::string, std::vector<std::uint8_t>>& media);
    // Writes the package, loads it and the bank; fails the test if that does not work.
    void loadContent(const BankWriter& bank,
                     const std::map<std::string, std::vector<std::uint8_t>>& media = {});
    void makeEngine(EngineConfig config = {});

    // Steps frames of kFrame (plus one shorter step to land on `seconds` exactly), delivering
    // callbacks after each, as the application does.
    void run(double seconds);
    PlayingId postRecorded(const std::string& event,
                           std::uint32_t flags = kCallbackEndOfEvent | kCallbackMarker,
                           std::uint64_t cookie = 0);
    std::vector<std::string> labels() const;
    std::size_t countLog(LogLevel level) const;
    std::size_t countLogContaining(const std::string& text) const;

    // RMS of the tapped mix (both channels) between two times in seconds.
    double rms(double from, double to) const;
    double peak(double from, double to) const;

    std::filesystem::path folder_;
    std::unique_ptr<Engine> engine_;
    std::vector<LogLine> log_;
    std::vector<float> mix_;
    std::vector<Delivered> delivered_;
};

} // namespace audio_test

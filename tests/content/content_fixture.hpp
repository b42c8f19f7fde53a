#pragma once
// A headless application with the audio engine installed, a fresh catalogue, and a package bucket
// in a temporary folder reached through the storage client (file:// unless a test points it at
// nginx). Helpers write a package's files into the bucket or straight into the data folder.

#include "audio/engine.hpp"
#include "content/dlc_manager.hpp"
#include "engine/testing/harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace content;

namespace content_test {

inline constexpr const char* kAmazon =
    "ffe22743-4a84-4d74-86d6-7fb7bc3047fb"; // travel 5, first in the catalogue
inline constexpr const char* kHimalayas = "85d25149-3f62-4220-bade-3a985806ad36";
inline constexpr const char* kTimerSahara1 = "87354e13-9408-454d-89f2-c5278970cd68";

enum class Half { Amorce, Full };

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DLCManager& dlc() { return DLCManager::Instance(); }
    DlcData& data(const std::string& id) { return *DLCManager::Instance().getDlcData(id); }
    std::filesystem::path bucketFolder(const std::string& id) const;
    std::filesystem::path localFolder(const std::string& id) const;

    // The half's files (bundle, manifest, audio package) written to a folder.
    static void writeHalf(const DlcData& d, Half half, const std::filesystem::path& folder,
                          std::size_t audioPadding = 0);
    void putInBucket(const std::string& id, Half half, std::size_t audioPadding = 0) {
        writeHalf(data(id), half, bucketFolder(id), audioPadding);
    }
    void putOnDevice(const std::string& id, Half half) { writeHalf(data(id), half, localFolder(id)); }
    void useEndpoint(const std::string& endpoint);

    // Audio capture-log entries of one kind and name.
    int captured(audio::CallKind kind, const std::string& name) const;
    int capturedKind(audio::CallKind kind) const;

    // Runs frames until the condition holds (virtual time).
    bool runUntil(const std::function<bool()>& condition, double seconds = 30) {
        return harness_->runUntil(condition, seconds);
    }
    // Frames at their real length, for transfers from a real server.
    bool runRealtimeUntil(const std::function<bool()>& condition, double seconds);

    std::unique_ptr<engine::testing::Harness> harness_;
    std::unique_ptr<audio::Engine> audio_;
    std::filesystem::path bucket_;
};

} // namespace content_test

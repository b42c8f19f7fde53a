#pragma once
// A headless application in a fresh data folder and a GameManager as a new process has it.

#include "core/game_manager.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/testing/harness.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace core;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { GameManager::ResetForTests(); }
    void TearDown() override { GameManager::ResetForTests(); }

    static GameManager& gm() { return GameManager::Instance(); }

    std::filesystem::path savePath() const { return harness.dataFolder() / "SavedData.json"; }
    bool saveExists() const { return std::filesystem::exists(savePath()); }
    std::string readSave() const { return engine::readWholeFile(savePath()).value_or("<no file>"); }
    void writeSave(const std::string& bytes) const { std::ofstream(savePath(), std::ios::binary) << bytes; }
    // Each save logs the file's full path; so does each load.
    std::size_t pathLines() const { return engine::Log::count(savePath().string()); }

    // Files beside the save file whose name starts with the given prefix.
    std::vector<std::filesystem::path> filesStartingWith(const std::string& prefix) const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(harness.dataFolder())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    engine::testing::Harness harness;
};

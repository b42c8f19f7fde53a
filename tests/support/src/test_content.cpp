/*
 * Prepares the files and saved state a test starts from.
 */
#include "test_support/test_content.hpp"

#include "core/game_manager.hpp"
#include "engine/platform.hpp"
#include "engine/testing/harness.hpp"

namespace test_support {

namespace fs = std::filesystem;

fs::path makeContentFolder(const std::string& prefix) {
    const fs::path content = engine::testing::makeTempFolder(prefix);
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "templates");
    return content;
}

void copyTemplate(const fs::path& content, const std::string& name) {
    const std::string file = name + ".template.json";
    // Without an overwrite option copy_file throws when the target exists, so copy each template
    // once per folder.
    fs::copy_file(fs::path(ULO_ASSETS_DIR) / "templates" / file, content / "templates" / file);
}

void copyScene(const fs::path& content, const std::string& name) {
    const std::string file = name + ".scene.json";
    fs::copy_file(fs::path(ULO_ASSETS_DIR) / "scenes" / file, content / "scenes" / file);
}

void freshRecord() {
    // The order matters: the save file must be gone before init() runs, or the fresh game state
    // could start from an earlier test's progress.
    core::GameManager::ResetForTests();
    std::error_code ec;
    fs::remove(engine::Platform::persistentDataPath() / "SavedData.json", ec);
    core::GameManager::Instance().init();
}

} // namespace test_support

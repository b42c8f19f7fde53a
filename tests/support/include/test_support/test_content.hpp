#pragma once
// A temporary content folder for a test, filled with the built-in templates it needs, and a
// fresh progress record.

#include <filesystem>
#include <string>

namespace test_support {

// A new temporary folder with empty scenes/ and templates/ folders in it.
std::filesystem::path makeContentFolder(const std::string& prefix);
// Copies assets/templates/<name>.template.json into the folder's templates/.
void copyTemplate(const std::filesystem::path& content, const std::string& name);
// Copies the built-in assets/scenes/<name>.scene.json into the folder's scenes/.
void copyScene(const std::filesystem::path& content, const std::string& name);
// Drops the shared state and the save file, then initialises the game state again.
void freshRecord();

} // namespace test_support

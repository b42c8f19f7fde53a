#pragma once
// Where the built content is, and what the catalogue says it must hold.

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

std::filesystem::path builtRoot();
std::filesystem::path bucketRoot(); // bucket/<remote prefix>
std::filesystem::path coreAudioDir();

struct ExpectedPackage {
    std::string id;
    std::vector<std::string> bundles;                       // each with its ".manifest" beside it
    std::vector<std::pair<std::string, std::string>> audio; // file package, bank
    std::string mapScene;                                   // travels: in the first-half bundle
};

// The 42 packages with the file and bank names their catalogue entries use, formed from the
// travel and timer numbers by the naming rules (the package ids come from assets/content).
std::vector<ExpectedPackage> expectedPackages();

// Every scene and template the application can open, the built-in ones and those of every bundle:
// where each was read ("file" or "archive:entry") and its text.
std::vector<std::pair<std::string, std::string>> sceneFiles();

// Entry names of a zip archive, and one entry's bytes.
std::vector<std::string> zipEntries(const std::filesystem::path& archive);
std::string zipEntry(const std::filesystem::path& archive, const std::string& entry);

} // namespace tools_test

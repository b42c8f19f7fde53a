#pragma once

#include "media_library.hpp"
#include "sources.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace content_builder {

// One audio file package: its bank (named exactly as the application loads it) and its media.
struct AudioPackage {
    std::filesystem::path path; // relative to the output root ("content/..." or "bucket/...")
    std::string bankName;
    std::string bankText;
    std::set<std::string> media;     // entry names
    std::vector<std::string> events; // every event name the bank defines, for the content index
};

// Assembles every bank of the application from the sources. Call once with an empty library to
// learn the media, render them, then again to get the real banks.
std::vector<AudioPackage> assembleAudio(const Sources& sources, MediaLibrary& media);

// Writes the packages under `root`, byte for byte the same for the same input.
bool writeAudioPackages(const std::vector<AudioPackage>& packages, const MediaLibrary& media,
                        const std::filesystem::path& root, std::string& error);

} // namespace content_builder

#pragma once

#include <filesystem>
#include <string>

namespace audio_demo {

inline constexpr const char* kDemoPackage = "ULO_AUDIO_DEMO.pck";
inline constexpr const char* kDemoBank = "SoundBank_Audio_Demo.bnk";

// Levels the demo bank is built with, so a capture can be checked against them.
inline constexpr double kDroneRms = 0.25;      // the drone medium (two sines of peak 0.25)
inline constexpr double kDroneVolumeDb = -6.0; // the drone sound's volume in the bank
inline constexpr double kDroneAloneFrom = 0.5; // seconds: only the drone plays in [0.5, 1.5)
inline constexpr double kDroneAloneTo = 1.5;

// Writes the demo package (a bank and its media) into `folder`. A short guided piece: a drone on
// the music bus, wind on the ambience bus, bells on the voice bus, a random chime on effects; a
// switch on "Switch_Temps_Meditation" picks an 8 s or a 12 s timeline, each with its own
// "Meditation_End"; "Meditation_Debut" comes at 1.5 s.
bool writeDemoContent(const std::filesystem::path& folder, std::string& error);

} // namespace audio_demo

#pragma once
// The audio names the application's own code spells: string literals in its sources shaped like an
// event, a switch group, a switch state or a parameter. Names only built at run time are not seen
// here; the scenarios' roads catch those as the audio engine's "unknown" warnings.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tools_test {

struct CodeAudioNames {
    std::set<std::string> events;     // Play_..., Stop_..., Pause_..., Resume_...
    std::set<std::string> groups;     // Switch_...
    std::set<std::string> states;     // Etat_..., duree_NNmin, Voyage_NN, Etape_NN, the seasons
    std::set<std::string> parameters; // Game_Parameter_...
};

// The string literals of one C++ source text, comments left out.
std::set<std::string> stringLiterals(std::string_view source);

void collectCodeAudioNames(std::string_view source, CodeAudioNames& into);

// Every .cpp and .hpp under the application's layer folders (not the tests, tools or benches), but
// those named in `apart` (paths from the source root).
CodeAudioNames codeAudioNames(const std::filesystem::path& sourceRoot,
                              const std::set<std::string>& apart = {});

CodeAudioNames codeAudioNamesOf(const std::filesystem::path& file);

} // namespace tools_test

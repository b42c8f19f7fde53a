/*
 * Reads C++ sources as plain text, takes out their quoted strings and sorts those shaped like
 * audio names into sets. The literal scanner feeds the collector, which matches each string
 * against four patterns, and the two entry points differ only in reading one file or walking the
 * layer folders. Names pile up in one CodeAudioNames across files, so a name found twice is kept
 * once.
 */
#include "code_audio_names.hpp"

#include <fstream>
#include <regex>
#include <sstream>

namespace tools_test {

namespace fs = std::filesystem;

std::set<std::string> stringLiterals(std::string_view s) {
    std::set<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        // compare clamps its count at the end of the text, so a lone slash as the last character
        // is merely unequal and needs no bound check.
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string_view::npos) {
                break;
            }
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (s[i] == '\'') {
            // A character literal, so that '"' opens no string.
            ++i;
            while (i < s.size() && s[i] != '\'') {
                i += s[i] == '\\' ? 2 : 1;
            }
            ++i;
        } else if (s[i] == '"') {
            std::string text;
            ++i;
            // A newline ends the literal too, so an unclosed quote cannot swallow the lines after
            // it.
            while (i < s.size() && s[i] != '"' && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    // The character after a backslash is kept as it stands: \" gives a quote, and
                    // \n gives the letter n.
                    text += s[i + 1];
                    i += 2;
                } else {
                    text += s[i++];
                }
            }
            ++i;
            out.insert(text);
        } else {
            ++i;
        }
    }
    return out;
}

void collectCodeAudioNames(std::string_view source, CodeAudioNames& into) {
    static const std::regex event("(Play|Stop|Pause|Resume)_\\w*[A-Za-z0-9]");
    static const std::regex group("Switch_\\w*[A-Za-z0-9]");
    static const std::regex state(
        "Etat_\\w+|duree_\\d\\dmin|Voyage_\\d\\d|Etape_\\d\\d|Hiver|Printemps|Ete|Automne");
    static const std::regex parameter("Game_Parameter_\\w*[A-Za-z0-9]");
    for (const std::string& text : stringLiterals(source)) {
        // The whole literal has to match. A prefix such as "Play_Meditation_" is left out, because
        // the pattern must end in a letter or digit.
        if (std::regex_match(text, event)) {
            into.events.insert(text);
        } else if (std::regex_match(text, group)) {
            into.groups.insert(text);
        } else if (std::regex_match(text, state)) {
            into.states.insert(text);
        } else if (std::regex_match(text, parameter)) {
            into.parameters.insert(text);
        }
    }
}

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CodeAudioNames codeAudioNamesOf(const fs::path& file) {
    CodeAudioNames names;
    collectCodeAudioNames(readAll(file), names);
    return names;
}

CodeAudioNames codeAudioNames(const fs::path& sourceRoot, const std::set<std::string>& apart) {
    CodeAudioNames names;
    for (const char* layer : {"engine", "audio", "services", "core", "content", "shell", "map", "mechanisms",
                              "meditation", "timer", "journal", "debug", "settings", "app"}) {
        const fs::path folder = sourceRoot / layer;
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            // Paths are compared relative to the source root and with forward slashes, the form
            // `apart` must use.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp") ||
                apart.contains(entry.path().lexically_relative(sourceRoot).generic_string())) {
                continue;
            }
            collectCodeAudioNames(readAll(entry.path()), names);
        }
    }
    return names;
}

} // namespace tools_test

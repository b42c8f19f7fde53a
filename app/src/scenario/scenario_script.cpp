/*
 * Turns the text of a scenario into a Script, checking each line against one table of signatures
 * before anything is played. parseScript reads line by line: splitWords cuts a line into words,
 * the table gives the command's operation and argument kinds, and misfit explains a word that does
 * not fit. Set-up commands fill fields of the Script, while the others are queued in order for
 * playing. The first mistake ends the parse with a message that names its line.
 */
#include "scenario/scenario_script.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

namespace app::scenario {

namespace {

// Word, Name, Path and Json are checked alike, only for being non-empty. Whether a Json word
// parses is not asked here, because expect-saved also takes a bare word as a string.
enum class Arg { Number, Word, Name, Text, Path, YesNo, OnOff, LostGained, FullFree, Json };

// Arguments are matched by position, the required ones first and then the optional ones. The usage
// serves both the error messages and the command summary.
struct Signature {
    std::string_view name;
    Op op;
    std::vector<Arg> required;
    std::vector<Arg> optional;
    std::string_view usage;
};

const std::vector<Signature>& signatures() {
    // Built once and kept for the life of the process, so parseScript can hold a pointer to a row.
    // A new command needs a row here and a case in Runner::step, and a set-up command also a field
    // in the choice that parseScript makes.
    static const std::vector<Signature> table = {
        {"wait", Op::Wait, {Arg::Number}, {}, "wait SECONDS"},
        {"frames", Op::Frames, {Arg::Number}, {}, "frames N"},
        {"tap", Op::Tap, {Arg::Name}, {}, "tap NAME"},
        {"tap-at", Op::TapAt, {Arg::Number, Arg::Number}, {}, "tap-at X Y"},
        {"drag",
         Op::Drag,
         {Arg::Number, Arg::Number, Arg::Number, Arg::Number},
         {Arg::Number},
         "drag X1 Y1 X2 Y2 [SECONDS]"},
        {"swipe",
         Op::Swipe,
         {Arg::Number, Arg::Number, Arg::Number, Arg::Number},
         {Arg::Number},
         "swipe X1 Y1 X2 Y2 [SECONDS]"},
        {"key", Op::Key, {Arg::Word}, {}, "key NAME"},
        {"type", Op::Type, {Arg::Text}, {}, "type \"text\""},
        {"focus", Op::Focus, {Arg::LostGained}, {}, "focus lost|gained"},
        {"network", Op::Network, {Arg::OnOff}, {}, "network off|on"},
        {"disk", Op::Disk, {Arg::FullFree}, {}, "disk full|free"},
        {"until-scene", Op::UntilScene, {Arg::Name}, {Arg::Number}, "until-scene NAME [TIMEOUT]"},
        {"until-log", Op::UntilLog, {Arg::Text}, {Arg::Number}, "until-log \"text\" [TIMEOUT]"},
        {"expect-scene", Op::ExpectScene, {Arg::Name}, {}, "expect-scene NAME"},
        {"expect-log", Op::ExpectLog, {Arg::Text}, {}, "expect-log \"text\""},
        {"expect-no-log", Op::ExpectNoLog, {Arg::Text}, {}, "expect-no-log \"text\""},
        {"expect-text", Op::ExpectText, {Arg::Name, Arg::Text}, {}, "expect-text NAME \"text\""},
        {"expect-active", Op::ExpectActive, {Arg::Name, Arg::YesNo}, {}, "expect-active NAME yes|no"},
        {"expect-posted", Op::ExpectPosted, {Arg::Text}, {}, "expect-posted \"event name\""},
        {"expect-switch", Op::ExpectSwitch, {Arg::Word, Arg::Word}, {}, "expect-switch GROUP STATE"},
        {"expect-saved", Op::ExpectSaved, {Arg::Word, Arg::Json}, {}, "expect-saved MEMBER VALUE"},
        {"expect-report", Op::ExpectReport, {Arg::Word}, {Arg::Text}, "expect-report KIND [\"text\"]"},
        {"expect-file", Op::ExpectFile, {Arg::Path}, {}, "expect-file PATH"},
        {"screenshot", Op::Screenshot, {Arg::Path}, {}, "screenshot FILE"},
        {"capture-audio", Op::CaptureAudio, {Arg::Path}, {}, "capture-audio FILE"},
        {"start-scene", Op::StartScene, {Arg::Name}, {}, "start-scene NAME"},
        {"fetch-package", Op::FetchPackage, {Arg::Word}, {}, "fetch-package ID"},
        {"progress", Op::Progress, {Arg::Path}, {}, "progress FILE"},
        {"debug-panel", Op::DebugPanel, {}, {}, "debug-panel"},
        {"settings", Op::Settings, {Arg::Path}, {}, "settings FILE"},
    };
    return table;
}

bool isNumber(const std::string& word) {
    double value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // The whole word has to be used up, so 12s is refused. The parse also accepts inf and nan,
    // which the last test turns away, since no wait or coordinate could work with them.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Why a word does not fit the argument kind, or empty when it does.
std::string misfit(Arg kind, const std::string& word) {
    switch (kind) {
    case Arg::Number:
        return isNumber(word) ? "" : "'" + word + "' is not a number";
    case Arg::YesNo:
        return word == "yes" || word == "no" ? "" : "'" + word + "' is not yes or no";
    case Arg::OnOff:
        return word == "on" || word == "off" ? "" : "'" + word + "' is not on or off";
    case Arg::LostGained:
        return word == "lost" || word == "gained" ? "" : "'" + word + "' is not lost or gained";
    case Arg::FullFree:
        return word == "full" || word == "free" ? "" : "'" + word + "' is not full or free";
    case Arg::Word:
    case Arg::Name:
    case Arg::Text:
    case Arg::Path:
    case Arg::Json:
        // An empty word can only come from a pair of quotes with nothing between them, and only a
        // text may be empty.
        return word.empty() && kind != Arg::Text ? "an empty word" : "";
    }
    return "";
}

} // namespace

// Splits at spaces and tabs, and quotes hold a word together: tap "Play now" gives tap and Play
// now. A blank line gives an empty list, while an unclosed quote gives no list and sets the error.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only a quote and a backslash can be escaped. Any other backslash stays in the
                // word, so \n remains two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a quoted text is not closed";
                return std::nullopt;
            }
        } else {
            // Quotes have a meaning only at the start of a word; inside a bare word they are
            // ordinary characters.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<Script> parseScript(std::string_view text, std::string& error) {
    Script script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNumber = 0;
    bool advanced = false; // a command that runs frames came before
    while (std::getline(in, raw)) {
        ++lineNumber;
        // getline leaves the carriage return of Windows line endings, which would otherwise become
        // part of the last word.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        const auto first = raw.find_first_not_of(" \t");
        // A # opens a comment only as the first visible character; further along the line it
        // belongs to a word.
        if (first == std::string::npos || raw[first] == '#') {
            continue;
        }
        std::string why;
        auto words = splitWords(raw, why);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!words) {
            error = where + why;
            return std::nullopt;
        }
        // There is at least one word, since lines with nothing but blanks were skipped above.
        const std::string& name = words->front();
        const Signature* sig = nullptr;
        for (const auto& s : signatures()) {
            if (s.name == name) {
                sig = &s;
            }
        }
        if (!sig) {
            error = where + "unknown command \"" + name + "\"";
            return std::nullopt;
        }
        std::vector<std::string> args(words->begin() + 1, words->end());
        // A drag needs four numbers and may have a fifth, so three or six words after the name
        // bring up the usage.
        if (args.size() < sig->required.size() || args.size() > sig->required.size() + sig->optional.size()) {
            error = where + "usage: " + std::string(sig->usage);
            return std::nullopt;
        }
        for (std::size_t a = 0; a < args.size(); ++a) {
            // For the fifth word of a drag a is 4, past the four required kinds, so optional kind
            // 0 applies.
            const Arg kind =
                a < sig->required.size() ? sig->required[a] : sig->optional[a - sig->required.size()];
            if (auto bad = misfit(kind, args[a]); !bad.empty()) {
                error = where + bad + " (usage: " + std::string(sig->usage) + ")";
                return std::nullopt;
            }
        }
        // This command has no argument to store, so a flag records that it was given.
        if (sig->op == Op::DebugPanel) {
            if (advanced || script.debugPanel) {
                error = where + name + " comes once, before the first command that runs frames";
                return std::nullopt;
            }
            script.debugPanel = true;
            continue;
        }
        if (std::string* setting = sig->op == Op::CaptureAudio   ? &script.captureAudio
                                   : sig->op == Op::StartScene   ? &script.startScene
                                   : sig->op == Op::FetchPackage ? &script.fetchPackage
                                   : sig->op == Op::Progress     ? &script.progressFile
                                   : sig->op == Op::Settings     ? &script.settingsFile
                                                                 : nullptr) {
            // Set-up happens as the application starts, so it is named before anything runs.
            if (advanced || !setting->empty()) {
                error = where + name + " comes once, before the first command that runs frames";
                return std::nullopt;
            }
            *setting = args[0];
            continue;
        }
        // Each command that gets this far counts, expectations included, so set-up lines must
        // stand above all of them.
        advanced = true;
        // The source is kept without its indentation, for the report of a failure.
        script.commands.push_back({lineNumber, raw.substr(first), sig->op, std::move(args)});
    }
    return script;
}

// Follows the order of the table, so a new row appears in this help by itself.
std::string commandSummary() {
    std::string out;
    for (const auto& s : signatures()) {
        out += "  " + std::string(s.usage) + "\n";
    }
    return out;
}

} // namespace app::scenario

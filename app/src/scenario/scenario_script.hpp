#pragma once
// A scenario: a plain-text script of what a person does and what they should then see, one command a
// line. The whole file is checked before anything runs, so a typo is refused with its line number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::scenario {

enum class Op {
    Wait,
    Frames,
    Tap,
    TapAt,
    Drag,
    Swipe,
    Key,
    Type,
    Focus,
    Network,
    Disk,
    UntilScene,
    UntilLog,
    ExpectScene,
    ExpectLog,
    ExpectNoLog,
    ExpectText,
    ExpectActive,
    ExpectPosted,
    ExpectSwitch,
    ExpectSaved,
    ExpectReport,
    ExpectFile,
    Screenshot,
    // Set-up, named before the first command that runs frames:
    CaptureAudio,
    StartScene,
    FetchPackage,
    Progress,
    DebugPanel,
    Settings,
};

struct Command {
    int line = 0;
    std::string source; // the line as written, for messages
    Op op = Op::Wait;
    std::vector<std::string> args;
};

struct Script {
    std::vector<Command> commands;
    // Set-up lines, applied before the first frame.
    std::string captureAudio; // capture-audio FILE
    std::string startScene;   // start-scene NAME: instead of the launcher's first scene
    std::string fetchPackage; // fetch-package ID: download both halves of a package
    std::string progressFile; // progress FILE: the "SavedData.json" to start from
    std::string settingsFile; // settings FILE: deployment settings instead of the launcher's
    bool debugPanel = false;  // debug-panel: as the launcher's --debug
};

// Splits a line into words; "double quoted" words may hold spaces and \" or \\ escapes.
std::optional<std::vector<std::string>> splitWords(std::string_view line, std::string& error);

// Reads a whole script. On failure the error names the line: "line 7: unknown command "tapp"".
std::optional<Script> parseScript(std::string_view text, std::string& error);

// The command names with their arguments, for messages and the launcher's help.
std::string commandSummary();

} // namespace app::scenario

/*
 * Carries out the commands of a parsed script one after another, each by feeding input or platform
 * state and running application frames, or by comparing one piece of state with an expected value.
 * run prepares the saved progress and hands each command to step, which uses the frame helpers and
 * the lookups in the unnamed namespace. A command fails by returning false with a message or by
 * throwing, and run turns either into an Outcome with the script line. Time is read from the
 * engine's clock, which moves on as frames run, so waiting means running frames.
 */
#include "scenario/scenario_runner.hpp"

#include "audio/engine.hpp"
#include "engine/engine.hpp"
#include "engine/render/display.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_geometry.hpp"
#include "engine/ui/text.hpp"
#include "services/reporting/reporting.hpp"
#include "services/sound.hpp"

#include <SDL_keyboard.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/resource.h>

namespace app::scenario {

namespace {

// Seconds on the engine's clock that until-scene and until-log wait when the script gives no
// timeout.
constexpr double kDefaultTimeout = 30.0;
// The portrait canvas in whose units tap-at, drag and swipe give their points, whatever the size
// of the window.
constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;

// Throws on a word that is no number; run catches that and reports it as the failure of the
// command.
double number(const std::string& word) {
    return std::stod(word);
}

// The parser has checked the count of arguments, so a missing index means that the optional one
// was left out.
double optionalNumber(const Command& c, std::size_t index, double fallback) {
    return c.args.size() > index ? number(c.args[index]) : fallback;
}

std::string lastLogLines(std::size_t count) {
    const auto entries = engine::Log::entries();
    std::string out;
    // With 10 entries and a count of 6 this starts at 4. With 3 entries the subtraction is
    // skipped, as the unsigned difference would wrap round to a huge index.
    const std::size_t from = entries.size() > count ? entries.size() - count : 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        out += "\n    " + entries[i].text;
    }
    return out.empty() ? " (the log is empty)" : out;
}

const audio::Engine* audioEngine() {
    return services::Sound::engine();
}

// A null value accepts any value, which is how a posted event is matched by name alone. The whole
// capture log is searched, so a call from much earlier in the run counts as well. Without an
// engine nothing was captured and the answer is false.
bool captured(audio::CallKind kind, const std::string& name, const std::string* value) {
    const auto* engine = audioEngine();
    if (!engine) {
        return false;
    }
    const auto& log = engine->captureLog();
    return std::any_of(log.begin(), log.end(), [&](const audio::CaptureEntry& e) {
        return e.kind == kind && e.name == name && (!value || e.value == *value);
    });
}

// A text or number anywhere in a report's fields (names of parameters included).
bool reportHolds(const nlohmann::ordered_json& value, const std::string& text) {
    if (value.is_string()) {
        return value.get<std::string>() == text;
    }
    // Numbers are compared as JSON writes them: the text 3 matches an integer 3 but not a floating
    // 3.0, which is written with its decimal.
    if (value.is_number()) {
        return value.dump() == text;
    }
    for (const auto& [key, item] : value.items()) {
        // For an array the keys are its positions, so keys count only in objects. Otherwise the
        // text 0 would match every array that has an element.
        if ((value.is_object() && key == text) || reportHolds(item, text)) {
            return true;
        }
    }
    return false;
}

// The kind must be equal, and the text, when given, must be found in the fields of that same
// report. A null text accepts any report of the kind.
bool reported(const std::string& kind, const std::string* text) {
    const auto& recent = services::reporting::Reporting::current().recent();
    return std::any_of(recent.begin(), recent.end(), [&](const services::reporting::Report& r) {
        return r.kind == kind && (!text || reportHolds(r.fields, *text));
    });
}

// A member of the saved progress: a top-level name, or a JSON pointer ("/m_travels/0/m_steps").
bool savedValue(const std::string& member, nlohmann::json& out, std::string& failure) {
    const auto path = engine::Platform::persistentDataPath() / "SavedData.json";
    std::ifstream in(path);
    if (!in) {
        failure = "there is no " + path.string();
        return false;
    }
    try {
        const auto saved = nlohmann::json::parse(in);
        // A bare name gets a leading slash, so m_travels becomes /m_travels, while a pointer is
        // used as it stands. The member must not be empty, because its first character is read;
        // the parser refuses an empty word here.
        const auto pointer = nlohmann::json::json_pointer(member.front() == '/' ? member : "/" + member);
        // Asked before at, so that a missing member gets its own message and not the one for an
        // unreadable file.
        if (!saved.contains(pointer)) {
            failure = "SavedData.json has no member " + member;
            return false;
        }
        out = saved.at(pointer);
        return true;
    } catch (const std::exception& e) {
        failure = "SavedData.json cannot be read: " + std::string(e.what());
        return false;
    }
}

// As on a full disk: no file of the process can grow, so every write that adds bytes fails (with
// SIGXFSZ ignored, the write returns an error instead of ending the process). Free lifts it again.
void setDiskFull(bool full) {
    // Also tells whether the disk is full at the moment. A second full is ignored, as it would
    // otherwise store the zero limit as the one to go back to.
    static std::optional<rlim_t> room; // the limit before the disk was filled
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return;
    }
    if (full && !room) {
        std::signal(SIGXFSZ, SIG_IGN);
        room = limit.rlim_cur;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again later without special rights.
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
    } else if (!full && room) {
        limit.rlim_cur = *room;
        room.reset();
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

} // namespace

Runner::Runner(engine::Application& application, engine::Display& display)
    : app_(application), display_(display) {}

Outcome Runner::run(const Script& script) {
    // The file size limit holds for the whole process, so it is lifted on every way out of run,
    // also when an expectation fails while the disk is full.
    struct FreeDiskAtEnd {
        ~FreeDiskAtEnd() { setDiskFull(false); }
    } freeDisk;
    if (!script.progressFile.empty()) {
        // Before the first frame, so the first scene reads this progress.
        std::error_code ec;
        std::filesystem::copy_file(script.progressFile,
                                   engine::Platform::persistentDataPath() / "SavedData.json",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            return {false, 0, "progress " + script.progressFile, "cannot be copied: " + ec.message()};
        }
    }
    for (const Command& command : script.commands) {
        std::string failure;
        bool ok = false;
        // A bad number or an error from the file system or the engine ends the scenario as a
        // failed command, with its line, and not the whole process.
        try {
            ok = step(command, failure);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!ok) {
            return {false, command.line, command.source, failure};
        }
        // A quit ends the scenario at this point: the commands after it are not played and the
        // outcome is a pass.
        if (engine::Platform::quitRequested()) {
            break;
        }
    }
    return {};
}

void Runner::frames(int count) {
    for (int i = 0; i < count && !engine::Platform::quitRequested(); ++i) {
        app_.frame();
    }
}

void Runner::runFor(double seconds) {
    const double until = engine::Time::time() + seconds;
    // The small tolerance absorbs rounding in the summed frame times. When a wait should end at
    // 10.5 and the clock reads 10.4999999, the time counts as reached and no extra frame runs.
    while (engine::Time::time() + 1e-6 < until && !engine::Platform::quitRequested()) {
        app_.frame();
    }
}

// Looks at the condition before the clock, so a condition that already holds costs no frame, and
// one that comes true in the very frame that passes the deadline still counts. A timeout of 0
// therefore means a single look.
bool Runner::runUntil(double timeout, const std::function<bool()>& condition) {
    const double until = engine::Time::time() + timeout;
    while (!condition()) {
        if (engine::Time::time() >= until || engine::Platform::quitRequested()) {
            return false;
        }
        app_.frame();
    }
    return true;
}

engine::Vec2 Runner::referenceToScreen(float x, float y) const {
    // Reference coordinates are read like a screenshot: from the top left of the 1080 x 1920 canvas.
    const engine::Vec2 canvasPoint{x, kReferenceHeight - y};
    const auto canvases = engine::Canvas::all();
    if (!canvases.empty()) {
        return canvases.front()->canvasToScreen(canvasPoint);
    }
    // With no canvas to ask, each axis is scaled on its own to the configured size. In a window of
    // 540 x 960, the point 540, 480 becomes 270, 720.
    const auto& config = display_.config();
    return {canvasPoint.x * static_cast<float>(config.width) / kReferenceWidth,
            canvasPoint.y * static_cast<float>(config.height) / kReferenceHeight};
}

bool Runner::pointOf(const std::string& name, engine::Vec2& out, std::string& failure) const {
    engine::SceneObject* object = app_.world().find(name);
    if (!object) {
        // The second lookup only picks the message, so the script's author learns whether the name
        // is wrong or the object is hidden.
        failure = app_.world().findIncludingInactive(name) ? "\"" + name + "\" is not active"
                                                           : "there is no object \"" + name + "\"";
        return false;
    }
    if (!engine::screenCentreOf(*object, out)) {
        failure = "\"" + name + "\" is not a rectangle under a canvas";
        return false;
    }
    return true;
}

// Moves one finger in a straight line, with a frame after each input, so the application sees the
// path and not just its ends. The duration is measured after the frame of the press.
void Runner::drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
    engine::Input::touchDown(0, from);
    app_.frame();
    const double start = engine::Time::time();
    while (engine::Time::time() - start < seconds && !engine::Platform::quitRequested()) {
        // After 0.25 s of a 0.5 s drag t is 0.5, half of the way. A duration of 0 never enters the
        // loop, so nothing is divided by it.
        const float t = static_cast<float>(std::min(1.0, (engine::Time::time() - start) / seconds));
        engine::Input::touchMove(0, from + (to - from) * t);
        app_.frame();
    }
    // The loop stops short of the end by up to a frame's movement, so the exact end point is sent
    // before the finger is lifted. This and the release also happen after a quit, so the finger
    // does not stay down.
    engine::Input::touchMove(0, to);
    app_.frame();
    engine::Input::touchUp(0, to);
    app_.frame();
}

// Relies on the parser for the number and kind of the arguments and indexes them without a check,
// so a script built by other means must keep to the same signatures. A false return comes with the
// reason in failure.
bool Runner::step(const Command& c, std::string& failure) {
    const auto& a = c.args;
    switch (c.op) {
    case Op::Wait:
        runFor(number(a[0]));
        return true;
    case Op::Frames:
        frames(static_cast<int>(number(a[0])));
        return true;
    case Op::Tap: {
        engine::Vec2 p{};
        if (!pointOf(a[0], p, failure)) {
            return false;
        }
        // Press and release are kept a frame apart, so that one frame runs with the finger down.
        engine::Input::touchDown(0, p);
        app_.frame();
        engine::Input::touchUp(0, p);
        app_.frame();
        return true;
    }
    case Op::TapAt: {
        const auto p = referenceToScreen(static_cast<float>(number(a[0])), static_cast<float>(number(a[1])));
        engine::Input::touchDown(0, p);
        app_.frame();
        engine::Input::touchUp(0, p);
        app_.frame();
        return true;
    }
    case Op::Drag:
    case Op::Swipe: {
        const auto from =
            referenceToScreen(static_cast<float>(number(a[0])), static_cast<float>(number(a[1])));
        const auto to = referenceToScreen(static_cast<float>(number(a[2])), static_cast<float>(number(a[3])));
        // Drag and swipe differ only in this default: 0.5 s against 0.15 s, which makes a swipe
        // the faster movement over the same distance.
        drag(from, to, optionalNumber(c, 4, c.op == Op::Drag ? 0.5 : 0.15));
        return true;
    }
    case Op::Key: {
        const SDL_Keycode key = SDL_GetKeyFromName(a[0].c_str());
        if (key == SDLK_UNKNOWN) {
            failure = "no key is called \"" + a[0] + "\" (names as SDL gives them: Return, Tab, Left, A...)";
            return false;
        }
        engine::Input::keyDown(key);
        app_.frame();
        engine::Input::keyUp(key);
        app_.frame();
        return true;
    }
    case Op::Type:
        engine::Input::typeUtf8(a[0]);
        app_.frame();
        return true;
    case Op::Focus:
        // As the window does on minimise and restore: the focus and the pause go together.
        if (a[0] == "gained") {
            app_.notifyPause(false);
            app_.notifyFocus(true);
        } else {
            // The two directions mirror each other: the focus goes before the pause begins, and
            // the pause ends before the focus returns.
            app_.notifyFocus(false);
            app_.notifyPause(true);
        }
        app_.frame();
        return true;
    case Op::Network:
        engine::Platform::setReachabilityOverride(
            a[0] == "on" ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                         : engine::NetworkReachability::NotReachable);
        app_.frame();
        return true;
    case Op::Disk:
        setDiskFull(a[0] == "full");
        app_.frame();
        return true;
    case Op::UntilScene:
        if (!runUntil(optionalNumber(c, 1, kDefaultTimeout),
                      [&] { return app_.scenes().activeSceneName() == a[0]; })) {
            failure = "the scene is still \"" + app_.scenes().activeSceneName() + "\"";
            return false;
        }
        return true;
    case Op::UntilLog:
        if (!runUntil(optionalNumber(c, 1, kDefaultTimeout),
                      [&] { return engine::Log::containsSubstring(a[0]); })) {
            failure = "no such line; the log ends with:" + lastLogLines(6);
            return false;
        }
        return true;
    // The expect commands look once at the present state and run no frame, so whatever needs time
    // must be waited for beforehand with wait or an until command.
    case Op::ExpectScene:
        if (app_.scenes().activeSceneName() != a[0]) {
            failure = "the scene is \"" + app_.scenes().activeSceneName() + "\"";
            return false;
        }
        return true;
    case Op::ExpectLog:
        if (!engine::Log::containsSubstring(a[0])) {
            failure = "no such line; the log ends with:" + lastLogLines(6);
            return false;
        }
        return true;
    case Op::ExpectNoLog:
        if (engine::Log::containsSubstring(a[0])) {
            failure = "the log has it";
            return false;
        }
        return true;
    case Op::ExpectText: {
        engine::SceneObject* object = app_.world().findIncludingInactive(a[0]);
        if (!object) {
            failure = "there is no object \"" + a[0] + "\"";
            return false;
        }
        std::string shown;
        // The input field is asked first, so an object that has both components is judged by the
        // content of the field.
        if (const auto* field = object->getComponent<engine::InputField>()) {
            shown = field->text();
        } else if (const auto* text = object->getComponent<engine::Text>()) {
            shown = text->text();
        } else {
            failure = "\"" + a[0] + "\" shows no text";
            return false;
        }
        if (shown != a[1]) {
            failure = "it shows \"" + shown + "\"";
            return false;
        }
        return true;
    }
    case Op::ExpectActive: {
        engine::SceneObject* object = app_.world().findIncludingInactive(a[0]);
        if (!object) {
            failure = "there is no object \"" + a[0] + "\"";
            return false;
        }
        if (object->activeInHierarchy() != (a[1] == "yes")) {
            failure = std::string("it is ") + (object->activeInHierarchy() ? "active" : "not active");
            return false;
        }
        return true;
    }
    case Op::ExpectPosted:
        if (!audioEngine()) {
            failure = "the audio engine is not running";
            return false;
        }
        if (!captured(audio::CallKind::Post, a[0], nullptr)) {
            failure = "the event was not posted";
            return false;
        }
        return true;
    case Op::ExpectSwitch:
        if (!captured(audio::CallKind::Switch, a[0], &a[1])) {
            failure = "the switch was not set to that state";
            return false;
        }
        return true;
    case Op::ExpectReport:
        if (!reported(a[0], a.size() > 1 ? &a[1] : nullptr)) {
            failure = a.size() > 1 ? "no such report with that text" : "no report of that kind";
            return false;
        }
        return true;
    case Op::ExpectFile: {
        // A file the application keeps, such as a drawing, by its path in the data folder.
        const auto path = engine::Platform::persistentDataPath() / a[0];
        std::error_code ec;
        // The error code form does not throw, so a missing file becomes a plain message with its
        // path.
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            failure = "there is no " + path.string();
            return false;
        }
        if (size == 0) {
            failure = path.string() + " is empty";
            return false;
        }
        return true;
    }
    case Op::ExpectSaved: {
        nlohmann::json value;
        if (!savedValue(a[0], value, failure)) {
            return false;
        }
        nlohmann::json expected;
        try {
            // The word 3 is read as a number and true as a boolean. To expect the string 3, the
            // script writes "\"3\"", which reaches this line with its inner quotes and is read as
            // a JSON string.
            expected = nlohmann::json::parse(a[1]);
        } catch (const std::exception&) {
            expected = a[1]; // a bare word is a string
        }
        // Numbers are equal by value, whichever way they are written, so 2 matches a saved 2.0.
        if (value != expected) {
            failure = "it is " + value.dump();
            return false;
        }
        return true;
    }
    case Op::Screenshot: {
        bool done = false, written = false;
        display_.requestScreenshot(a[0], [&](bool ok) {
            done = true;
            written = ok;
        });
        for (int i = 0; i < 3 && !done; ++i) {
            app_.frame();
        }
        if (!written) {
            failure = "the picture could not be written to " + a[0];
            return false;
        }
        return true;
    }
    // The parser stores these in fields of the Script and does not add them to its commands, so a
    // parsed script does not bring them here.
    case Op::CaptureAudio:
    case Op::StartScene:
    case Op::FetchPackage:
    case Op::Progress:
    case Op::DebugPanel:
    case Op::Settings:
        return true; // applied as the application starts
    }
    return true;
}

} // namespace app::scenario

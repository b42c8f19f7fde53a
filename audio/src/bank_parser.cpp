/*
 * Turns the bytes of a JSON bank into a checked Bank, or into one error message and no bank at
 * all. parseBank parses the text and hands the root to parseDocument, which reads the sections
 * through small typed readers that name the offending place when a value has the wrong shape. Any
 * broken rule goes through fail, whose exception unwinds to parseBank. Sections are read in a
 * fixed order, because later ones look things up in earlier ones: buses consult the parameters,
 * and events consult structures whose references have already been checked. busFromName and
 * evaluateCurve stand apart as lookups on the finished model.
 */
#include "bank_parser.hpp"

#include "audio/event_id.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace audio::detail {

namespace {

using nlohmann::json;

// A bank error: the message becomes the one log line about the bank.
struct BankError {
    std::string message;
};

// Leaves the whole parse at once; parseBank catches the error and turns it into its message. Being
// noreturn, it lets callers use the value they have just checked without an else branch.
[[noreturn]] void fail(std::string message) {
    throw BankError{std::move(message)};
}

// Looks up a required key. The reference points into the parsed document, so it is good only while
// the root lives. Callers make sure beforehand that the node is an object, so that a wrong type
// gets its own message rather than "missing".
const json& member(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) {
        fail(where + ": missing \"" + key + "\"");
    }
    return *it;
}

std::string text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where + ": expected a text");
    }
    return value.get<std::string>();
}

double number(const json& value, const std::string& where) {
    if (!value.is_number()) {
        fail(where + ": expected a number");
    }
    double v = value.get<double>();
    if (!std::isfinite(v)) {
        fail(where + ": not a finite number");
    }
    return v;
}

// The fallback stands in only for an absent key. A key that is present with a null or a text still
// fails in number().
double optionalNumber(const json& object, const char* key, double fallback, const std::string& where) {
    auto it = object.find(key);
    return it == object.end() ? fallback : number(*it, where + "." + key);
}

// An absent key gives 0, and both ends of the range are accepted. A caller that must tell "absent"
// from "0" has to test for the key itself, as the clip duration does.
double optionalSeconds(const json& object, const char* key, const std::string& where) {
    double v = optionalNumber(object, key, 0.0, where);
    if (v < 0.0 || v > 1e6) {
        fail(where + "." + key + ": must be between 0 and 1000000 seconds");
    }
    return v;
}

// An absent list counts as an empty one, so callers can loop without a test.
const json& array(const json& object, const char* key, const std::string& where) {
    // Static, because the function returns a reference and a local array would be gone by the time
    // the caller loops over it.
    static const json empty = json::array();
    auto it = object.find(key);
    if (it == object.end()) {
        return empty;
    }
    if (!it->is_array()) {
        fail(where + "." + key + ": expected an array");
    }
    return *it;
}

// Reads one structure by itself; the names it refers to are left as plain text here and resolved
// later by checkReferences, so a structure may name one that is defined further down. Fields that
// belong to another type are not looked at and keep their defaults.
Structure parseStructure(const json& node, const std::string& where0) {
    if (!node.is_object()) {
        fail(where0 + ": expected an object");
    }
    Structure s;
    s.name = text(member(node, "name", where0), where0 + ".name");
    if (s.name.empty()) {
        fail(where0 + ": empty name");
    }
    // From here on messages use the structure's name instead of its index, which is why the name
    // is read before everything else.
    const std::string where = "structure \"" + s.name + "\"";
    std::string type = text(member(node, "type", where), where + ".type");
    s.volumeDb = optionalNumber(node, "volume", 0.0, where);
    if (type == "sound") {
        s.kind = StructureKind::Sound;
        s.media = text(member(node, "media", where), where + ".media");
        if (auto it = node.find("loop"); it != node.end()) {
            if (!it->is_boolean()) {
                fail(where + ".loop: expected true or false");
            }
            s.loop = it->get<bool>();
        }
        std::string busName = text(member(node, "bus", where), where + ".bus");
        auto bus = busFromName(busName);
        if (!bus) {
            fail(where + ": unknown bus \"" + busName + "\"");
        }
        s.bus = *bus;
    } else if (type == "switch") {
        s.kind = StructureKind::Switch;
        s.group = text(member(node, "group", where), where + ".group");
        s.defaultState = text(member(node, "default", where), where + ".default");
        const json& children = member(node, "children", where);
        if (!children.is_object()) {
            fail(where + ".children: expected an object of state: structure");
        }
        for (auto it = children.begin(); it != children.end(); ++it) {
            s.childByState[it.key()] = text(it.value(), where + ".children." + it.key());
        }
    } else if (type == "random") {
        s.kind = StructureKind::Random;
        for (const json& child : array(node, "children", where)) {
            s.children.push_back(text(child, where + ".children"));
        }
        // Also catches a missing "children" key, since array() hands back an empty list for it.
        if (s.children.empty()) {
            fail(where + ": a random container needs children");
        }
    } else if (type == "timeline") {
        s.kind = StructureKind::Timeline;
        s.length = optionalSeconds(node, "length", where);
        for (const json& c : array(node, "clips", where)) {
            if (!c.is_object()) {
                fail(where + ".clips: expected objects");
            }
            Clip clip;
            clip.time = optionalSeconds(c, "time", where + ".clip");
            clip.target = text(member(c, "target", where + ".clip"), where + ".clip.target");
            // Left unset when the key is absent, which means the target's own length; reading it
            // unconditionally would turn that into a length of 0.
            if (c.contains("duration")) {
                clip.duration = optionalSeconds(c, "duration", where + ".clip");
            }
            clip.fadeIn = optionalSeconds(c, "fadeIn", where + ".clip");
            clip.fadeOut = optionalSeconds(c, "fadeOut", where + ".clip");
            clip.volumeDb = optionalNumber(c, "volume", 0.0, where + ".clip");
            s.clips.push_back(std::move(clip));
        }
        for (const json& m : array(node, "markers", where)) {
            if (!m.is_object()) {
                fail(where + ".markers: expected objects");
            }
            TimelineMarker marker;
            marker.time = optionalSeconds(m, "time", where + ".marker");
            marker.label = text(member(m, "label", where + ".marker"), where + ".marker.label");
            s.markers.push_back(std::move(marker));
        }
        // Puts the markers in time order whatever order the bank lists them in; stable, so markers
        // at the same time keep the order of the document.
        std::stable_sort(s.markers.begin(), s.markers.end(),
                         [](const TimelineMarker& a, const TimelineMarker& b) { return a.time < b.time; });
    } else {
        fail(where + ": unknown structure type \"" + type + "\"");
    }
    // Only a ceiling: exactly 24 passes, and there is no lower limit, so a sound can be turned
    // down as far as wanted.
    if (s.volumeDb > 24.0) {
        fail(where + ".volume: above +24 dB");
    }
    return s;
}

// The names a structure refers to directly, whatever its kind, so that checkReferences needs one
// walk for all of them. The same name may appear more than once.
std::vector<std::string> childrenOf(const Structure& s) {
    std::vector<std::string> out;
    switch (s.kind) {
    case StructureKind::Sound:
        break;
    case StructureKind::Switch:
        for (const auto& [state, child] : s.childByState) {
            out.push_back(child);
        }
        break;
    case StructureKind::Random:
        out = s.children;
        break;
    case StructureKind::Timeline:
        for (const Clip& c : s.clips) {
            out.push_back(c.target);
        }
        break;
    }
    return out;
}

// Every reference resolves, nothing contains itself and nesting stays shallow enough to walk.
void checkReferences(const Bank& bank) {
    constexpr int kMaxDepth = 16;
    // Visiting marks the structures on the path being walked right now; Done marks those whose
    // whole subtree has been checked. Meeting a Visiting one again means a cycle, while meeting a
    // Done one is just a shared child.
    enum class Mark { None, Visiting, Done };
    std::map<std::string, Mark> marks;
    std::map<std::string, int> heights;
    // Depth-first walk that returns the height of the tree below a structure. It is a
    // std::function because the lambda has to call itself.
    std::function<int(const Structure&)> visit = [&](const Structure& s) -> int {
        // The reference survives the insertions made by the recursive calls, since a std::map does
        // not move its entries.
        Mark& mark = marks[s.name];
        if (mark == Mark::Done) {
            return heights[s.name];
        }
        if (mark == Mark::Visiting) {
            fail("structure \"" + s.name + "\" contains itself");
        }
        mark = Mark::Visiting;
        int height = 1;
        for (const std::string& child : childrenOf(s)) {
            auto it = bank.structures.find(child);
            if (it == bank.structures.end()) {
                fail("structure \"" + s.name + "\" names a missing structure \"" + child + "\"");
            }
            // A sound has height 1, a random container of sounds 2, and a timeline holding that
            // container 3. A chain of 16 structures is accepted and one of 17 is refused.
            height = std::max(height, 1 + visit(it->second));
        }
        if (height > kMaxDepth) {
            fail("structure \"" + s.name + "\" is nested too deeply");
        }
        marks[s.name] = Mark::Done;
        heights[s.name] = height;
        return height;
    };
    // Starts from every structure, not just those an event plays, so a broken reference is
    // reported even in a structure nothing uses. Finished ones return their stored height at once.
    for (const auto& [name, s] : bank.structures) {
        visit(s);
    }
}

// Needs bank.structures to be filled already, because each action's target is looked up there.
Event parseEvent(const json& node, const std::string& where0, const Bank& bank) {
    if (!node.is_object()) {
        fail(where0 + ": expected an object");
    }
    Event e;
    if (auto it = node.find("name"); it != node.end()) {
        e.name = text(*it, where0 + ".name");
    }
    if (auto it = node.find("id"); it != node.end()) {
        // The value is compared as 64 bits before it is narrowed, so 4294967297 is refused instead
        // of wrapping round to 1. Negative numbers and fractions fail the unsigned test, and 0 is
        // kept out as well.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 0xffffffffull ||
            it->get<std::uint64_t>() == 0) {
            fail(where0 + ".id: expected a whole number from 1 to 4294967295");
        }
        e.id = static_cast<EventId>(it->get<std::uint64_t>());
    } else if (!e.name.empty()) {
        e.id = eventIdFromName(e.name);
    } else {
        fail(where0 + ": an event needs a name or an id");
    }
    const std::string where = e.name.empty() ? "event #" + std::to_string(e.id) : "event \"" + e.name + "\"";
    for (const json& a : array(node, "actions", where)) {
        if (!a.is_object()) {
            fail(where + ".actions: expected objects");
        }
        Action action;
        std::string type = text(member(a, "type", where + ".action"), where + ".action.type");
        if (type == "play") {
            action.kind = ActionKind::Play;
        } else if (type == "stop") {
            action.kind = ActionKind::Stop;
        } else if (type == "pause") {
            action.kind = ActionKind::Pause;
        } else if (type == "resume") {
            action.kind = ActionKind::Resume;
        } else {
            fail(where + ": unknown action \"" + type + "\"");
        }
        action.target = text(member(a, "target", where + ".action"), where + ".action.target");
        if (!bank.structures.contains(action.target)) {
            fail(where + " names a missing structure \"" + action.target + "\"");
        }
        action.fade = optionalSeconds(a, "fade", where + ".action");
        if (auto it = a.find("scope"); it != a.end()) {
            std::string scope = text(*it, where + ".action.scope");
            if (scope != "object" && scope != "global") {
                fail(where + ".action.scope: expected \"object\" or \"global\"");
            }
            // Without a "scope" the action keeps its default and concerns the posting object
            // alone.
            action.global = scope == "global";
        }
        e.actions.push_back(std::move(action));
    }
    return e;
}

Bank parseDocument(const json& root) {
    if (!root.is_object()) {
        fail("not a bank (expected a JSON object)");
    }
    auto format = root.find("format");
    // A "format" of another type, such as a number, simply compares unequal and gets the same
    // message.
    if (format == root.end() || *format != "ulo-bank") {
        fail("not a bank (\"format\" is not \"ulo-bank\")");
    }
    auto version = root.find("version");
    if (version == root.end() || *version != 1) {
        fail("unsupported bank version (expected 1)");
    }
    Bank bank;
    for (const json& p : array(root, "parameters", "bank")) {
        if (!p.is_object()) {
            fail("parameters: expected objects");
        }
        Parameter parameter;
        parameter.name = text(member(p, "name", "parameter"), "parameter.name");
        const std::string where = "parameter \"" + parameter.name + "\"";
        // The fallbacks are the wide limits a Parameter starts with, so a bank may give one bound
        // and leave the other open.
        parameter.min = optionalNumber(p, "min", parameter.min, where);
        parameter.max = optionalNumber(p, "max", parameter.max, where);
        parameter.defaultValue = optionalNumber(p, "default", 0.0, where);
        if (parameter.min > parameter.max) {
            fail(where + ": min above max");
        }
        bank.parameters.push_back(std::move(parameter));
    }
    for (const json& g : array(root, "switchGroups", "bank")) {
        if (!g.is_object()) {
            fail("switchGroups: expected objects");
        }
        SwitchGroup group;
        group.name = text(member(g, "name", "switch group"), "switch group.name");
        for (const json& state : array(g, "states", "switch group \"" + group.name + "\"")) {
            group.states.push_back(text(state, "switch group \"" + group.name + "\".states"));
        }
        bank.switchGroups.push_back(std::move(group));
    }
    for (const json& b : array(root, "buses", "bank")) {
        if (!b.is_object()) {
            fail("buses: expected objects");
        }
        BusVolume volume;
        std::string name = text(member(b, "bus", "bus"), "bus.bus");
        auto bus = busFromName(name);
        if (!bus) {
            fail("unknown bus \"" + name + "\"");
        }
        volume.bus = *bus;
        const std::string where = "bus \"" + name + "\"";
        volume.volumeDb = optionalNumber(b, "volume", 0.0, where);
        // The curve is read only when a parameter drives it; without one the bus has just its
        // fixed volume.
        if (auto it = b.find("parameter"); it != b.end()) {
            volume.parameter = text(*it, where + ".parameter");
            for (const json& point : array(b, "curve", where)) {
                if (!point.is_array() || point.size() != 2) {
                    fail(where + ".curve: expected [value, dB] pairs");
                }
                volume.curve.push_back(
                    {number(point[0], where + ".curve"), number(point[1], where + ".curve")});
            }
            if (volume.curve.empty()) {
                fail(where + ": a parameter needs a curve");
            }
            // evaluateCurve walks the points from left to right and relies on this order.
            std::stable_sort(volume.curve.begin(), volume.curve.end(),
                             [](const CurvePoint& a, const CurvePoint& c) { return a.x < c.x; });
            bool declared = std::any_of(bank.parameters.begin(), bank.parameters.end(),
                                        [&](const Parameter& p) { return p.name == volume.parameter; });
            // A bus may use a parameter the bank never declares; it then gets one with practically
            // no limits and a default of 0. This works because the parameters section has been
            // read in full by now.
            if (!declared) {
                bank.parameters.push_back({volume.parameter, -1e30, 1e30, 0.0});
            }
        }
        bank.buses.push_back(std::move(volume));
    }
    const json& structures = array(root, "structures", "bank");
    for (std::size_t i = 0; i < structures.size(); ++i) {
        Structure s = parseStructure(structures[i], "structure " + std::to_string(i));
        // Copied first, because the structure is moved into the map while the name is still needed
        // as the key and for the message.
        std::string name = s.name;
        if (!bank.structures.emplace(name, std::move(s)).second) {
            fail("structure \"" + name + "\" is defined twice");
        }
    }
    checkReferences(bank);
    const json& events = array(root, "events", "bank");
    std::set<EventId> ids;
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event e = parseEvent(events[i], "event " + std::to_string(i), bank);
        // Hashed and explicit ids share one set. Two names that differ only in case hash alike, so
        // "Play_Music" and "play_music" in one bank are refused here.
        if (!ids.insert(e.id).second) {
            fail("event id " + std::to_string(e.id) + " is used twice");
        }
        bank.events.push_back(std::move(e));
    }
    // Switch containers declare their group and states too.
    for (const auto& entry : bank.structures) {
        const Structure& s = entry.second; // named, not bound: lambdas below capture it
        if (s.kind != StructureKind::Switch) {
            continue;
        }
        auto it = std::find_if(bank.switchGroups.begin(), bank.switchGroups.end(),
                               [&](const SwitchGroup& g) { return g.name == s.group; });
        if (it == bank.switchGroups.end()) {
            bank.switchGroups.push_back({s.group, {}});
            // push_back may move the groups and invalidate the iterator, so it is fetched again.
            // addState uses it by reference, so no group may be added while the states are filled
            // in.
            it = std::prev(bank.switchGroups.end());
        }
        auto addState = [&](const std::string& state) {
            if (std::find(it->states.begin(), it->states.end(), state) == it->states.end()) {
                it->states.push_back(state);
            }
        };
        // The default state is added even when no child is listed for it; addState skips states
        // the group already has.
        addState(s.defaultState);
        for (const auto& [state, child] : s.childByState) {
            addState(state);
        }
    }
    return bank;
}

} // namespace

// Exact, case-sensitive match. The position in kBusNames is the enum value, so the two lists must
// keep the same order.
std::optional<Bus> busFromName(std::string_view name) {
    for (int i = 0; i < kBusCount; ++i) {
        if (name == kBusNames[static_cast<std::size_t>(i)]) {
            return static_cast<Bus>(i);
        }
    }
    return std::nullopt;
}

// With points (0, -40) and (100, 0), x = 25 gives -40 + 40 * 25 / 100 = -30 dB, x = -5 gives -40
// and x = 200 gives 0. An empty curve gives 0 dB, which leaves the level unchanged.
double evaluateCurve(const std::vector<CurvePoint>& curve, double x) {
    if (curve.empty()) {
        return 0.0;
    }
    if (x <= curve.front().x) {
        return curve.front().y;
    }
    for (std::size_t i = 1; i < curve.size(); ++i) {
        // The first point at or beyond x ends the search, so x already lies past the point before
        // it. Two points with the same x make a step, and exactly on it the first one's y counts.
        if (x <= curve[i].x) {
            const CurvePoint& a = curve[i - 1];
            const CurvePoint& b = curve[i];
            double span = b.x - a.x;
            return span <= 0.0 ? b.y : a.y + (b.y - a.y) * (x - a.x) / span;
        }
    }
    return curve.back().y;
}

// On failure returns nothing and sets error; on success error is left as it was. The bank holds
// its own copies of all texts, so neither the bytes nor the JSON tree need to outlive the call.
std::optional<Bank> parseBank(std::span<const std::uint8_t> bytes, std::string& error) {
    try {
        json root = json::parse(bytes.begin(), bytes.end());
        return parseDocument(root);
    } catch (const BankError& e) {
        error = e.message;
    } catch (const json::exception& e) {
        error = std::string("bad JSON: ") + e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

} // namespace audio::detail

/*
 * Makes the scene files of a travel by filling the places of a shared template, the kind, with
 * that travel's values. generateTravelScenes finds the override files, joins their extra values to
 * those of travelValues and passes both texts to fillKind, which parses them and runs a Filler.
 * The Filler walks the template once to fill places, expand repeats and leave out objects, then
 * walks the result to clear references to what was left out. Errors inside are thrown as
 * exceptions and become a false return with a message in the public functions.
 */
#include "scene_kinds.hpp"

#include "naming.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace content_builder {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// An override file is named after its scene: the part before this suffix becomes the scene name.
constexpr const char* kOverridesSuffix = ".overrides.json";
constexpr int kSoundscapeButtons = 6; // linked to steps 1 to 6

struct KindError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws when the file cannot be opened, so callers have to be inside a try block.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw KindError("cannot read " + path.string());
    }
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The four events of a meditation, into its values.
void addEvents(json& into, const std::string& base) {
    into["play"] = "Play_" + base;
    into["stop"] = "Stop_" + base;
    into["pause"] = "Pause_" + base;
    into["resume"] = "Resume_" + base;
}

// Builds the values that templates address by dotted keys. Steps are an array counted from 0,
// while soundscapes and minutes are objects with number texts as keys, so "step.0.title" is the
// first step and "soundscape.1.title" the soundscape linked to step index 1.
json travelValues(const Travel& travel) {
    const int t = travel.number;
    json steps = json::array();
    for (std::size_t i = 0; i < travel.steps.size(); ++i) {
        const int s = static_cast<int>(i) + 1;
        json step = {{"index", s - 1},
                     {"number", s},
                     {"numberText", std::to_string(s)},
                     {"label", s <= 7 ? "Step " + std::to_string(s) + " of 7" : std::string("Bonus step")},
                     {"title", travel.steps[i].title},
                     {"switchState", "Etape_" + twoDigits(s)}};
        addEvents(step, "Meditation_Voyage_" + twoDigits(t) + "_Etape_" + twoDigits(s));
        steps.push_back(step);
    }
    json soundscapes = json::object();
    // Starts at 1, so the first soundscape gets no entry here. With 4 soundscapes the keys are 1,
    // 2 and 3; the event of key 3 in travel 1 is Play_Soundscape_Voyage_01_04.
    for (int k = 1; k <= kSoundscapeButtons && k < static_cast<int>(travel.soundscapes.size()); ++k) {
        // Soundscape S = k + 1 belongs to step index k.
        json soundscape = {{"linkedStep", k},
                           {"title", travel.soundscapes[static_cast<std::size_t>(k)].title}};
        addEvents(soundscape, "Soundscape_Voyage_" + twoDigits(t) + "_" + twoDigits(k + 1));
        soundscapes[std::to_string(k)] = soundscape;
    }
    json minutes = json::object();
    for (int i = 0; i < 8; ++i) {
        // The value is a number and not a text, so a place that fills a whole string with it
        // yields a JSON number.
        minutes[std::to_string(kLengthMinutes[i])] = kLengthMinutes[i];
    }
    return {{"travel", {{"number", t}, {"index", t - 1}, {"twoDigits", twoDigits(t)}, {"id", travel.id}}},
            {"pictures", "bundles/" + travelBundle(t, false) + "/"},
            {"fullPictures", "bundles/" + travelBundle(t, true) + "/"},
            {"step", steps},
            {"hasBonusStep", travel.steps.size() > 7},
            {"soundscape", soundscapes},
            {"minutes", minutes},
            {"mapAmbience", {{"play", mapAmbienceEvent("Play", t)}, {"stop", mapAmbienceEvent("Stop", t)}}}};
}

// --- filling -------------------------------------------------------------------------------------------

class Filler {
public:
    // Only a reference to values is kept, so they must outlive the Filler.
    Filler(const json& values, std::string scene) : values_(values), scene_(std::move(scene)) {}

    // References are cleared in a second walk because one may stand before the object it names,
    // when it is not yet known whether that object is left out.
    json fill(const json& doc) {
        json out = node(doc);
        nullRemovedRefs(out);
        return out;
    }

private:
    // Follows a dotted key one part at a time: a name goes into an object, a number picks an array
    // item. "step.2.title" goes to the array step, its third item, then title. A missing name, an
    // index past the end or an empty part that matches no key throws with the whole key in the
    // message.
    const json& lookup(const std::string& key) const {
        const json* at = &values_;
        std::string::size_type from = 0;
        while (from <= key.size()) {
            const auto dot = key.find('.', from);
            const std::string part =
                key.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            if (at->is_object() && at->contains(part)) {
                at = &(*at)[part];
            } else if (at->is_array() && !part.empty() &&
                       std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                       std::stoul(part) < at->size()) {
                at = &(*at)[std::stoul(part)];
            } else {
                throw KindError(scene_ + ": no value for {{" + key + "}}");
            }
            if (dot == std::string::npos) {
                break;
            }
            from = dot + 1;
        }
        return *at;
    }

    // Fills the places in one string. Values put in are not searched for further places.
    json text(const std::string& s) const {
        // A string that is one single place takes the value with its type: "{{minutes.20}}"
        // becomes the number 20, and "{{step}}" the whole array. The search from 2 sends
        // "{{a}}{{b}}" to the joining code below.
        if (s.size() > 4 && s.starts_with("{{") && s.ends_with("}}") &&
            s.find("{{", 2) == std::string::npos) {
            return lookup(s.substr(2, s.size() - 4));
        }
        std::string out;
        std::string::size_type from = 0;
        while (true) {
            const auto open = s.find("{{", from);
            if (open == std::string::npos) {
                out += s.substr(from);
                return out;
            }
            const auto close = s.find("}}", open);
            if (close == std::string::npos) {
                throw KindError(scene_ + ": an unclosed place in \"" + s + "\"");
            }
            out += s.substr(from, open - from);
            const json& v = lookup(s.substr(open + 2, close - open - 2));
            // Amid other text a value must be a string or a number: "{{minutes.20}} min" becomes
            // "20 min". Booleans, lists, objects and null throw.
            if (v.is_string()) {
                out += v.get<std::string>();
            } else if (v.is_number()) {
                out += v.dump();
            } else {
                throw KindError(scene_ + ": {{" + s.substr(open + 2, close - open - 2) +
                                "}} is not a text inside \"" + s + "\"");
            }
            from = close + 2;
        }
    }

    // Changes string values at any depth but leaves object keys alone. The match is plain text, so
    // "$s" would also hit the start of "$step".
    static void replaceAll(json& j, const std::string& from, const std::string& to) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            // Searching on behind the inserted text keeps the loop finite even when to contains
            // from.
            for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
                s.replace(at, from.size(), to);
            }
            j = s;
        } else if (j.is_structured()) {
            for (auto& child : j) {
                replaceAll(child, from, to);
            }
        }
    }

    // Gathers the id of an object and of all objects below it through children and components, so
    // that leaving out a parent also covers references to its parts.
    static void collectIds(const json& object, const std::string& prefix, std::set<std::string>& ids) {
        if (!object.is_object()) {
            return;
        }
        if (object.contains("id") && object["id"].is_string()) {
            ids.insert(prefix + object["id"].get<std::string>());
        }
        for (const char* list : {"children", "components"}) {
            if (object.contains(list) && object[list].is_array()) {
                for (const json& child : object[list]) {
                    collectIds(child, prefix, ids);
                }
            }
        }
    }

    // Fills one value; a left-out object comes back as a discarded value.
    json node(const json& j) {
        if (j.is_string()) {
            return text(j.get<std::string>());
        }
        if (j.is_array()) {
            json out = json::array();
            for (const json& item : j) {
                // A repeat item is replaced by its copies in place, possibly none. This is handled
                // only for items of an array, and before onlyIf is looked at, so a condition
                // belongs inside "object", where it is tested for each copy.
                if (item.is_object() && item.contains("repeat")) {
                    for (json& copy : repeat(item)) {
                        out.push_back(std::move(copy));
                    }
                    continue;
                }
                json filled = node(item);
                // A left-out item vanishes from the array, and the later ones move up.
                if (!filled.is_discarded()) {
                    out.push_back(std::move(filled));
                }
            }
            return out;
        }
        if (j.is_object()) {
            if (j.contains("onlyIf")) {
                // Filling the condition first lets "{{hasBonusStep}}" arrive as a real boolean; a
                // text such as "true" is refused.
                const json condition = node(j["onlyIf"]);
                if (!condition.is_boolean()) {
                    throw KindError(scene_ + ": \"onlyIf\" is not true or false");
                }
                if (!condition.get<bool>()) {
                    // The ids must be noted here, since nothing of the object reaches the output.
                    collectIds(j, "", removed_);
                    return json(json::value_t::discarded);
                }
            }
            json out = json::object();
            for (const auto& [key, value] : j.items()) {
                if (key != "onlyIf") {
                    out[key] = node(value);
                }
            }
            return out;
        }
        // Numbers, booleans and null pass through unchanged.
        return j;
    }

    std::vector<json> repeat(const json& item) {
        if (!item.contains("object") || !item.contains("as") || !item["as"].is_string()) {
            throw KindError(scene_ + ": a \"repeat\" needs \"as\" and \"object\"");
        }
        // The list can be written out or come from a place that fills the whole string with an
        // array.
        const json over = node(item["repeat"]);
        if (!over.is_array()) {
            throw KindError(scene_ + ": \"repeat\" is not a list");
        }
        std::vector<json> out;
        for (const json& value : over) {
            json copy = item["object"];
            // The name is replaced before the copy is filled, so it can be part of a key: with
            // "as" set to "n" and the value 1, "{{step.$n.title}}" becomes "{{step.1.title}}" and
            // is then looked up. Values that are not strings go in as their JSON text.
            replaceAll(copy, "$" + item["as"].get<std::string>(),
                       value.is_string() ? value.get<std::string>() : value.dump());
            json filled = node(copy);
            if (!filled.is_discarded()) {
                out.push_back(std::move(filled));
            }
        }
        return out;
    }

    // An id may carry a path after a slash: when "button" is removed, "button/label" counts as
    // removed too.
    bool removedId(const std::string& id) const {
        if (removed_.contains(id)) {
            return true;
        }
        const auto slash = id.find('/');
        return slash != std::string::npos && removed_.contains(id.substr(0, slash));
    }

    void nullRemovedRefs(json& j) const {
        if (j.is_object()) {
            // Only an object whose single key is "ref" counts as a reference; one with further
            // keys is searched like any other object. The whole object becomes null, not just its
            // text.
            if (j.size() == 1 && j.contains("ref") && j["ref"].is_string() &&
                removedId(j["ref"].get<std::string>())) {
                j = nullptr;
                return;
            }
            for (auto& [key, value] : j.items()) {
                nullRemovedRefs(value);
            }
        } else if (j.is_array()) {
            for (auto& item : j) {
                nullRemovedRefs(item);
            }
        }
    }

    const json& values_;
    std::string scene_;
    // Filled by node and read by nullRemovedRefs, so it is complete only after the first walk.
    std::set<std::string> removed_;
};

} // namespace

// Gives the values in the text form that fillKind takes as valuesText, without the extras of an
// override file.
std::string travelSceneValuesText(const Travel& travel) {
    return travelValues(travel).dump();
}

bool fillKind(const std::string& kindText, const std::string& valuesText, const std::string& sceneName,
              std::string& out, std::string& error) {
    try {
        const json kind = json::parse(kindText);
        const json values = json::parse(valuesText);
        json scene = Filler(values, sceneName).fill(kind);
        // Set after filling, so it replaces any name the template has.
        scene["name"] = sceneName;
        out = scene.dump(1) + "\n";
        // out is assigned only after all steps have worked; on failure it keeps its old content.
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Appends to out and stops at the first file that fails, leaving the scenes made before it in the
// list. A travel without its own folder succeeds with no scenes.
bool generateTravelScenes(const Travel& travel, const fs::path& scenesDir, std::vector<GeneratedScene>& out,
                          std::string& error) {
    const fs::path own = scenesDir / ("travel_" + std::to_string(travel.number));
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(own, ec)) {
        for (const auto& entry : fs::directory_iterator(own, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.ends_with(kOverridesSuffix)) {
                files.push_back(entry.path());
            }
        }
    }
    // A directory is listed in no fixed order; sorting gives the same scene order, and the same
    // first error, on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        name.resize(name.size() - std::string(kOverridesSuffix).size());
        try {
            const json overrides = json::parse(readAll(file));
            if (!overrides.contains("kind") || !overrides["kind"].is_string()) {
                throw KindError("no \"kind\"");
            }
            json values = travelValues(travel);
            // Kept in a variable because items() only refers to the object it walks, which must
            // live as long as the loop.
            const json extra = overrides.value("values", json::object());
            for (const auto& [key, value] : extra.items()) {
                // Extras may only add new top-level keys, so "step" or "minutes" here is an error
                // and not a silent change.
                if (values.contains(key)) {
                    throw KindError("\"" + key + "\" comes from the content tables and cannot be overridden");
                }
                values[key] = value;
            }
            const fs::path kindFile =
                scenesDir / "kinds" / (overrides["kind"].get<std::string>() + ".kind.json");
            GeneratedScene scene{name, {}};
            if (!fillKind(readAll(kindFile), values.dump(), name, scene.text, error)) {
                // Thrown again so that the catch below puts the override file's path in front of
                // the message.
                throw KindError(error);
            }
            out.push_back(std::move(scene));
        } catch (const std::exception& e) {
            error = file.string() + ": " + e.what();
            return false;
        }
    }
    return true;
}

} // namespace content_builder

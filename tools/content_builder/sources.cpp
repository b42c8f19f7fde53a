/*
 * Reads the JSON files of the content folder into one Sources value and refuses a name that has no
 * recipe behind it. The small readers throw a SourceError that says where the mistake is;
 * readSources catches those, and the JSON library's own exceptions, and turns them into false with
 * a text. The order of reading matters: recipes come first because checkRecipe looks names up in
 * the Sources being built, and the catalogue comes before timers.json because it supplies the
 * timers' ids and names.
 */
#include "sources.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace content_builder {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Mistakes in the sources are reported with the file and the member they are in.
struct SourceError {
    std::string message;
};

// The parser's exception gives a position but not the file, so the path is put in front of its
// message here.
json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw SourceError{"cannot read " + path.string()};
    }
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw SourceError{path.string() + ": " + e.what()};
    }
}

// The reference points into `j`, so the document must outlive it; readSources keeps each parsed
// file in a local for that reason. A value that is not an object gives the same message as a
// missing member.
const json& need(const json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key)) {
        throw SourceError{where + ": missing \"" + key + "\""};
    }
    return j.at(key);
}

// The default "\x01" stands for "no fallback given", which makes the member required. A member
// that is there but is not a text is a mistake even when a fallback exists.
std::string text(const json& j, const char* key, const std::string& where,
                 const std::string& fallback = "\x01") {
    if (!j.contains(key)) {
        if (fallback == "\x01") {
            throw SourceError{where + ": missing \"" + key + "\""};
        }
        return fallback;
    }
    if (!j.at(key).is_string()) {
        throw SourceError{where + "." + key + ": expected a text"};
    }
    return j.at(key).get<std::string>();
}

// A member of another type counts as absent: with "gain": "3" the caller gets the fallback, and no
// error is raised.
double number(const json& j, const char* key, double fallback) {
    return j.contains(key) && j.at(key).is_number() ? j.at(key).get<double>() : fallback;
}

// A single text becomes a list of one, so later code handles one form. An empty list is refused
// here, while an empty text inside a list is let through.
Sentences sentences(const json& j, const std::string& where) {
    Sentences out;
    if (j.is_string()) {
        out.push_back(j.get<std::string>());
    } else if (j.is_array()) {
        for (const json& s : j) {
            if (!s.is_string()) {
                throw SourceError{where + ": expected texts"};
            }
            out.push_back(s.get<std::string>());
        }
    } else {
        throw SourceError{where + ": expected a text or a list of texts"};
    }
    if (out.empty()) {
        throw SourceError{where + ": nothing to say"};
    }
    return out;
}

// Scattered events and swells of beds; the seed follows the layer's arguments unless one is given.
void bedLayer(const json& l, Layer& layer, const std::string& where, std::size_t index) {
    // The index is part of the seed text, so two layers of one recipe with the same sox arguments
    // still get different patterns. Moving a layer or editing its arguments therefore changes its
    // pattern too.
    std::string args = std::to_string(index);
    for (const std::string& a : layer.sox) {
        args += ' ' + a;
    }
    if (l.contains("seed")) { // a number, or a text (a template fills it from its params)
        // A given seed replaces the whole text, so the pattern survives edits to the arguments. 7
        // and "7" give the same seed, since both end up as the text 7 before hashing.
        const json& seed = l.at("seed");
        args = seed.is_string() ? seed.get<std::string>() : seed.dump();
    }
    // The hash has to fit in 64 bits, that is 16 hexadecimal digits; beyond that stoull throws.
    layer.seed = std::stoull(hashHex(args), nullptr, 16);
    if (l.contains("every")) {
        // [4, 9] and the fixed gap [5, 5] pass; [9, 4] and [0, 3] do not. The other scatter
        // members are read only when "every" is there.
        const json& e = l.at("every");
        if (!e.is_array() || e.size() != 2 || e[0].get<double>() <= 0.0 ||
            e[1].get<double>() < e[0].get<double>()) {
            throw SourceError{where + ".layers: \"every\" is [shortest gap, longest gap] in seconds"};
        }
        layer.scatter.minGap = e[0].get<double>();
        layer.scatter.maxGap = e[1].get<double>();
        // At least one variant is kept and a fraction is cut off: 0 gives 1, and 2.7 gives 2.
        layer.scatter.variants = static_cast<std::size_t>(std::max(1.0, number(l, "variants", 1)));
        layer.scatter.spreadDb = number(l, "spread", 0.0);
        layer.scatter.panWidth = number(l, "pan", 0.0);
    }
    if (l.contains("swell")) {
        layer.swell = l.at("swell").get<std::vector<double>>();
        // The two periods follow the same order rule as the gaps; the depth is taken as it is.
        if (layer.swell.size() != 3 || layer.swell[0] <= 0.0 || layer.swell[1] < layer.swell[0]) {
            throw SourceError{where + ".layers: \"swell\" is [shortest period, longest period, depth in dB]"};
        }
    }
}

// Needs only "layers", each with its "sox"; the other members have defaults. `where` goes in front
// of the messages, so for a template it names the recipe that uses it.
Recipe recipe(const json& j, const std::string& where) {
    Recipe r;
    r.length = number(j, "length", 0.0);
    r.crossfade = number(j, "crossfade", 3.0);
    r.loop = j.value("loop", false);
    r.channels = static_cast<int>(number(j, "channels", 2));
    r.highpassHz = number(j, "highpass", 0.0);
    // One of three ways to set the level is chosen, and the first found wins: a recipe with both
    // "peak" and "level" goes by its peak.
    if (j.contains("peak")) {
        r.byPeak = true;
        r.levelDb = number(j, "peak", -3.0);
    } else if (j.contains("loudness")) {
        r.aWeighted = true;
        r.levelDb = number(j, "loudness", -36.0);
    } else {
        r.levelDb = number(j, "level", -22.0);
    }
    // A length left out reads as 0, which is accepted for a recipe that does not loop.
    if (r.loop && r.length <= 0.0) {
        throw SourceError{where + ": a loop needs a length"};
    }
    for (const json& l : need(j, "layers", where)) {
        Layer layer;
        for (const json& a : need(l, "sox", where + ".layers")) {
            // Arguments may be written as numbers in the JSON; 440 becomes the text "440".
            layer.sox.push_back(a.is_string() ? a.get<std::string>() : a.dump());
        }
        if (l.contains("at")) {
            for (const json& t : l.at("at")) {
                layer.at.push_back(t.get<double>());
            }
        }
        layer.gainDb = number(l, "gain", 0.0);
        // Must come after the sox arguments are filled, because they go into the seed, and before
        // the push, because the size is then this layer's index.
        bedLayer(l, layer, where, r.layers.size());
        r.layers.push_back(std::move(layer));
    }
    return r;
}

// A template is a recipe whose texts hold "{name}" places filled by the params of each use.
json instantiate(const json& templ, const json& params) {
    // Filling works on the serialized JSON, so one pass reaches texts at any depth. Values go in
    // as they are, which means a param must not hold quotes or backslashes. A filled place stays a
    // text: "{n}" with 7 gives "7", not the number 7.
    std::string body = templ.dump();
    for (const auto& [key, value] : params.items()) {
        std::string v = value.is_string() ? value.get<std::string>() : value.dump();
        const std::string place = "{" + key + "}";
        // The search goes on behind the inserted value, so a value that holds its own place does
        // not loop forever. A place for a later param inside an earlier value is still filled, as
        // params run in key order.
        for (std::size_t at = body.find(place); at != std::string::npos;
             at = body.find(place, at + v.size())) {
            body.replace(at, place.size(), v);
        }
    }
    return json::parse(body);
}

// `defaultHalf` applies when the cue names no half: readSources passes "amorce" for a travel's
// cues and "core" for those of core.json.
Cue cue(const json& j, const std::string& defaultHalf, const std::string& where) {
    Cue c;
    c.half = j.value("half", defaultHalf);
    // A cue is known either by a number or by a play event; with an "id", "play" is not read at
    // all.
    if (j.contains("id")) {
        c.id = j.at("id").get<std::uint32_t>();
    } else {
        c.play = text(j, "play", where);
    }
    c.stop = j.value("stop", std::string());
    c.bus = j.value("bus", std::string("effects"));
    c.loop = j.value("loop", false);
    c.volumeDb = number(j, "volume", 0.0);
    c.fadeIn = number(j, "fadeIn", 0.0);
    c.stopFade = number(j, "stopFade", 0.5);
    if (j.contains("alsoStop")) {
        c.alsoStop = j.at("alsoStop").get<std::vector<std::string>>();
    }
    // The first of "voice", "sound", "random" and "variants" that is present decides the kind, and
    // the others are ignored. Speaking moves the default bus from "effects" to "voice", but a
    // "bus" given in the file still wins.
    if (j.contains("voice")) {
        c.voice = sentences(j.at("voice"), where + ".voice");
        c.bus = j.value("bus", std::string("voice"));
    } else if (j.contains("sound")) {
        c.sounds.push_back(text(j, "sound", where));
    } else if (j.contains("random")) {
        c.sounds = j.at("random").get<std::vector<std::string>>();
    } else if (j.contains("variants")) {
        const json& v = j.at("variants");
        c.group = text(v, "group", where + ".variants");
        c.defaultState = text(v, "default", where + ".variants");
        for (const auto& [state, body] : need(v, "states", where + ".variants").items()) {
            // An object with "sound" is a recipe name; anything else is read as sentences. One
            // speaking state is enough to move the whole cue to the voice bus: with {"a": "Rest.",
            // "b": {"sound": "rain"}} both states share it.
            if (body.is_object() && body.contains("sound")) {
                c.soundByState[state] = body.at("sound").get<std::string>();
            } else {
                c.voiceByState[state] = sentences(body, where + ".variants." + state);
                c.bus = j.value("bus", std::string("voice"));
            }
        }
    } else {
        throw SourceError{where + ": a cue needs a voice, a sound, random sounds or variants"};
    }
    return c;
}

// The title and the spoken parts are required. The guidance list itself may be empty, but an entry
// in it may not. Music, ambience and cue left out stay empty, which checkRecipe accepts.
Step step(const json& j, const std::string& where) {
    Step s;
    s.title = text(j, "title", where);
    s.first = sentences(need(j, "first", where), where + ".first");
    s.replay = sentences(need(j, "replay", where), where + ".replay");
    for (const json& g : need(j, "guidance", where)) {
        s.guidance.push_back(sentences(g, where + ".guidance"));
    }
    s.closing = sentences(need(j, "closing", where), where + ".closing");
    s.music = j.value("music", std::string());
    s.ambience = j.value("ambience", std::string());
    s.cue = j.value("cue", std::string());
    return s;
}

void checkRecipe(const Sources& s, const std::string& name, const std::string& where) {
    if (!name.empty() && !s.recipes.contains(name)) {
        throw SourceError{where + ": no recipe \"" + name + "\" in sounds.json"};
    }
}

// Checks recipe names only, from the plain sounds and from the variants; spoken texts have nothing
// to look up.
void checkCue(const Sources& s, const Cue& c, const std::string& where) {
    for (const std::string& r : c.sounds) {
        checkRecipe(s, r, where);
    }
    for (const auto& [state, r] : c.soundByState) {
        checkRecipe(s, r, where);
    }
}

} // namespace

// `out` should come in empty, since travels, timers and core cues are appended to it. After false
// it holds whatever was read before the mistake.
bool readSources(const fs::path& dir, Sources& out, std::string& error) {
    try {
        const json settings = readJson(dir / "settings.json");
        out.remotePrefix = text(settings, "remotePrefix", "settings.json");
        out.quality = number(settings, "quality", 2.0);
        const json& v = need(settings, "voice", "settings.json");
        std::string voiceError;
        if (!parseVoiceSettings(v, out.voice, voiceError)) {
            throw SourceError{"settings.json voice: " + voiceError};
        }

        const json sounds = readJson(dir / "sounds.json");
        const json& templates = need(sounds, "templates", "sounds.json");
        for (const auto& [name, body] : need(sounds, "recipes", "sounds.json").items()) {
            const std::string where = "sounds.json recipes." + name;
            if (body.contains("template")) {
                const std::string t = text(body, "template", where);
                if (!templates.contains(t)) {
                    throw SourceError{where + ": no template \"" + t + "\""};
                }
                // "params" may be left out, and the template is then used as written. The template
                // itself is parsed as a recipe only here, so a mistake in an unused one is not
                // noticed.
                out.recipes[name] =
                    recipe(instantiate(templates.at(t), body.value("params", json::object())), where);
            } else {
                out.recipes[name] = recipe(body, where);
            }
        }

        const json catalogue = readJson(dir / "catalogue.json");
        // Keyed by travel and number, the pair by which timers.json refers to the same timer; a
        // repeated pair keeps the last entry.
        std::map<std::pair<int, int>, std::pair<std::string, std::string>> timerIds;
        for (const json& t : need(catalogue, "timers", "catalogue.json")) {
            timerIds[{t.at("travel").get<int>(), t.at("number").get<int>()}] = {
                t.at("id").get<std::string>(), t.at("name").get<std::string>()};
        }
        for (const json& t : need(catalogue, "travels", "catalogue.json")) {
            Travel travel;
            travel.number = t.at("number").get<int>();
            travel.id = t.at("id").get<std::string>();
            travel.name = t.at("name").get<std::string>();
            // The catalogue decides which travels are read: number 3 leads to
            // travels/travel_3.json, and a file without an entry is not opened.
            const std::string file = "travel_" + std::to_string(travel.number) + ".json";
            const json body = readJson(dir / "travels" / file);
            travel.music = text(body, "music", file);
            travel.ambience = text(body, "ambience", file);
            travel.bell = text(body, "bell", file);
            checkRecipe(out, travel.music, file);
            checkRecipe(out, travel.ambience, file);
            checkRecipe(out, travel.bell, file);
            if (body.contains("checkIns")) {
                for (const json& c : body.at("checkIns")) {
                    // A plain text or list is an ordinary line; an object with "silence" holds the
                    // words that announce one.
                    const bool silence = c.is_object();
                    travel.checkIns.push_back(
                        {sentences(silence ? need(c, "silence", file + " checkIns") : c, file + " checkIns"),
                         silence});
                }
            }
            int n = 0;
            for (const json& s : need(body, "steps", file)) {
                // Positions in messages count from 0, so steps[2] is the third step.
                travel.steps.push_back(step(s, file + " steps[" + std::to_string(n++) + "]"));
                checkRecipe(out, travel.steps.back().music, file);
                checkRecipe(out, travel.steps.back().ambience, file);
                checkRecipe(out, travel.steps.back().cue, file);
            }
            if (travel.steps.size() < 7 || travel.steps.size() > 8) {
                throw SourceError{file + ": a travel has 7 steps, or 8 with a bonus step"};
            }
            for (const json& s : need(body, "soundscapes", file)) {
                Soundscape sc{text(s, "title", file), text(s, "music", file), text(s, "ambience", file)};
                checkRecipe(out, sc.music, file);
                checkRecipe(out, sc.ambience, file);
                travel.soundscapes.push_back(std::move(sc));
            }
            if (body.contains("cues")) {
                for (const json& c : body.at("cues")) {
                    travel.cues.push_back(cue(c, "amorce", file + " cues"));
                    checkCue(out, travel.cues.back(), file);
                }
            }
            out.travels.push_back(std::move(travel));
        }

        const json timers = readJson(dir / "timers.json");
        for (const json& t : need(timers, "timers", "timers.json")) {
            Timer timer;
            timer.travel = t.at("travel").get<int>();
            timer.number = t.at("number").get<int>();
            auto it = timerIds.find({timer.travel, timer.number});
            // A timer in the catalogue takes its id and name from there, and a "name" in
            // timers.json is not read. One outside the catalogue must bring its own name and keeps
            // an empty id.
            if (it != timerIds.end()) {
                timer.id = it->second.first;
                timer.name = it->second.second;
            } else {
                timer.name = text(t, "name", "timers.json");
            }
            timer.music = text(t, "music", "timers.json");
            timer.ambience = text(t, "ambience", "timers.json");
            timer.bell = text(t, "bell", "timers.json");
            checkRecipe(out, timer.music, "timers.json");
            checkRecipe(out, timer.ambience, "timers.json");
            checkRecipe(out, timer.bell, "timers.json");
            out.timers.push_back(std::move(timer));
        }

        const json core = readJson(dir / "core.json");
        for (const json& c : need(core, "cues", "core.json")) {
            out.coreCues.push_back(cue(c, "core", "core.json cues"));
            checkCue(out, out.coreCues.back(), "core.json");
        }
    } catch (const SourceError& e) {
        error = e.message;
        return false;
    } catch (const nlohmann::json::exception& e) {
        // Comes from direct .at() and .get() calls, whose exceptions know the member or type at
        // fault but not the file.
        error = std::string("sources: ") + e.what();
        return false;
    }
    return true;
}

} // namespace content_builder

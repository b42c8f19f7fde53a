/*
 * Turns the travels, timers and cues of the sources into audio banks and writes each bank with its
 * media as a package. assembleAudio creates one Bank per package and fills it through the helpers:
 * these ask the media library for recordings and their lengths, declare sounds, build timelines
 * and containers on them, and add the events that play them. Each Bank keeps its own record of
 * names and media, so a sound used in two packages is declared and packed in both.
 * writeAudioPackages comes afterwards and needs the same library, where it looks up the file
 * behind each collected entry.
 */
#include "audio_content.hpp"

#include "audio/content_writer.hpp"
#include "guidance_schedule.hpp"
#include "naming.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;
using audio::BankWriter;
using Clip = BankWriter::Clip;
using Marker = BankWriter::Marker;
using Action = BankWriter::Action;

namespace {

constexpr double kStartBellAt = 1.0;
constexpr double kOpeningAt = 4.0; // the first words come after the start bell has bloomed
constexpr double kSoundscapeDebut = 5.0;
constexpr double kEndBellBefore = 10.0; // the end bell rings this long before the end
constexpr double kEndBellFade = 7.0;    // its long tail fades out by the end rather than being cut
constexpr double kClosingGap = 6.0;     // silence between the closing words and the end bell
constexpr double kGuidanceMargin = 25.0;
constexpr double kBedFadeIn = 8.0;
constexpr double kBedFadeOut = 12.0;
constexpr double kStopFade = 1.5;
constexpr double kPauseFade = 0.5;
// Music beds carry melody and sit a little under the ambience, so the voice stays clear above both.
constexpr double kMusicBedDb = -3.0;

const std::vector<std::pair<double, double>> kVolumeCurve = {{-96.0, -96.0}, {6.0, 6.0}};

// A bank being assembled, with the media it needs and the names it has declared.
class Bank {
public:
    Bank(const Sources& sources, MediaLibrary& media, std::string name)
        : sources_(sources), media_(media), name_(std::move(name)) {
        // The full set of parameters and switch groups is declared in every bank, whether its
        // structures use them or not. The containers below refer to groups and states by these
        // exact strings, so a spelling must change in both places or nowhere.
        writer_.parameter("Game_Parameter_Volume_Bus_Music", -96, 6, 0)
            .parameter("Game_Parameter_Volume_Bus_Ambiance", -96, 6, 0)
            .parameter("Game_Parameter_Volume_Bus_Voice", -96, 6, 0)
            .parameter("Game_Parameter_Meditation_Current_Time", 0, 36000, 0)
            .busVolume("music", "Game_Parameter_Volume_Bus_Music", kVolumeCurve)
            .busVolume("ambience", "Game_Parameter_Volume_Bus_Ambiance", kVolumeCurve)
            .busVolume("voice", "Game_Parameter_Volume_Bus_Voice", kVolumeCurve)
            .switchGroup("Switch_Temps_Meditation",
                         std::vector<std::string>(std::begin(kLengthStates), std::end(kLengthStates)))
            .switchGroup("Switch_Situation",
                         {"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois", "Etat_4iem_fois"})
            .switchGroup("Switch_Situation_Voyage",
                         {"Etat_1er_Voyage", "Etat_Intermediaire_Voyage", "Etat_Dernier_Voyage"})
            .switchGroup("Switch_Situation_Etape",
                         {"Etat_1er_Etape", "Etat_Intermediaire_Etape", "Etat_Derniere_Etape"})
            .switchGroup("Switch_Saisonn", {"Hiver", "Printemps", "Ete", "Automne"})
            .switchGroup("Switch_Voyage", {"Voyage_01", "Voyage_02", "Voyage_03", "Voyage_04", "Voyage_05",
                                           "Voyage_06", "Voyage_07"})
            .switchGroup("Switch_Etape", {"Etape_01", "Etape_02", "Etape_03", "Etape_04", "Etape_05",
                                          "Etape_06", "Etape_07", "Etape_08"});
    }

    // A looping bed of a recipe on a bus, declared once per bank.
    std::string loop(const std::string& recipe, const std::string& bus) {
        const std::string name = "Loop_" + recipe + "_" + bus;
        // insert reports true only the first time, so a bed shared by several timelines is
        // declared once and later calls just return its name. The bus is part of the name because
        // the same recipe on another bus needs a sound of its own.
        if (declared_.insert(name).second) {
            double seconds = 0;
            writer_.sound(name, medium(media_.sound(recipe, sources_.recipes.at(recipe), seconds)), bus, true,
                          bus == "music" ? kMusicBedDb : 0.0);
        }
        return name;
    }

    std::string once(const std::string& recipe, const std::string& bus, double& seconds) {
        const std::string name = "Once_" + recipe + "_" + bus;
        const std::string entry = media_.sound(recipe, sources_.recipes.at(recipe), seconds);
        if (declared_.insert(name).second) {
            writer_.sound(name, medium(entry), bus, false, 0.0);
        }
        return name;
    }

    std::string sound(const std::string& structure, const std::string& recipe, const std::string& bus,
                      bool looped, double volumeDb) {
        double seconds = 0;
        const std::string entry = media_.sound(recipe, sources_.recipes.at(recipe), seconds);
        // The first declaration wins: a second call with the same structure name but another
        // recipe or volume leaves the sound as it was. Callers must therefore pass names that
        // differ within the bank.
        if (declared_.insert(structure).second) {
            writer_.sound(structure, medium(entry), bus, looped, volumeDb);
        }
        return structure;
    }

    std::string voice(const std::string& mediaName, const Sentences& sentences, double& seconds,
                      double volumeDb = 0.0) {
        const std::string structure = "VO_" + mediaName;
        const std::string entry = media_.voice(mediaName, sentences, seconds);
        if (declared_.insert(structure).second) {
            writer_.sound(structure, medium(entry), "voice", false, volumeDb);
        }
        return structure;
    }

    void event(const std::string& name, const std::vector<Action>& actions,
               std::optional<audio::EventId> id = std::nullopt) {
        writer_.event(name, actions, id);
        // An event without a name must come with an id, whose digits are listed instead;
        // dereferencing an empty id would be undefined behaviour.
        events_.push_back(name.empty() ? std::to_string(*id) : name);
    }

    BankWriter& writer() { return writer_; }

    // Has to be the last call on a bank: text, media and events are taken as they stand now, so
    // anything declared afterwards is missing from the package.
    AudioPackage finish(fs::path path) {
        AudioPackage p;
        p.path = std::move(path);
        p.bankName = name_;
        p.bankText = writer_.text();
        p.media = entries_;
        p.events = events_;
        return p;
    }

private:
    std::string medium(const std::string& entry) {
        entries_.insert(entry);
        // The package needs the whole entry, the bank only the part after the last slash: "a/b" is
        // recorded as it is and "b" returned. Without a slash rfind gives npos, npos + 1 wraps to
        // 0 and the whole name is kept.
        return entry.substr(entry.rfind('/') + 1);
    }

    const Sources& sources_;
    MediaLibrary& media_;
    std::string name_;
    BankWriter writer_;
    std::set<std::string> declared_;
    std::vector<std::string> events_;
    std::set<std::string> entries_;
};

// The four events name the same top structure, so they address a session as a whole and not its
// single beds or voices. Stopping fades over 1.5 seconds, pausing and resuming over 0.5.
void transportEvents(Bank& bank, const std::string& structure, const std::string& playName,
                     const std::string& stopName, const std::string& pauseName,
                     const std::string& resumeName) {
    bank.event(playName, {Action("play", structure, 0.0)});
    bank.event(stopName, {Action("stop", structure, kStopFade)});
    bank.event(pauseName, {Action("pause", structure, kPauseFade)});
    bank.event(resumeName, {Action("resume", structure, kPauseFade)});
}

// The name holds no step, so the steps of a travel share the same check-in recordings.
std::string checkInName(int travel, std::size_t index) {
    return "v" + twoDigits(travel) + "_checkin_" + twoDigits(static_cast<int>(index) + 1);
}

// index counts from 0 and is not checked against travel.steps, so the caller keeps it in range;
// names and events use s, which counts from 1. The voices come first because their lengths fix the
// times in the timelines; the container choosing among the timelines and its events follow.
void guidedStep(Bank& bank, const Travel& travel, int index) {
    const Step& step = travel.steps[static_cast<std::size_t>(index)];
    const int t = travel.number;
    const int s = index + 1;
    const std::string key = "v" + twoDigits(t) + "_e" + twoDigits(s);
    const std::string top = "Med_V" + twoDigits(t) + "_E" + twoDigits(s);

    // An empty music or ambience falls back to the travel's; an empty cue has no fallback and the
    // step goes without that layer.
    const std::string music = bank.loop(step.music.empty() ? travel.music : step.music, "music");
    const std::string ambience =
        bank.loop(step.ambience.empty() ? travel.ambience : step.ambience, "ambience");
    const std::string cue = step.cue.empty() ? std::string() : bank.loop(step.cue, "ambience");
    double bellSeconds = 0;
    const std::string bell = bank.once(travel.bell, "music", bellSeconds);

    double firstSeconds = 0;
    double replaySeconds = 0;
    const std::string first = bank.voice(key + "_first", step.first, firstSeconds);
    const std::string replay = bank.voice(key + "_replay", step.replay, replaySeconds);
    bank.writer().timeline(top + "_Opening_First", firstSeconds, {Clip(0.0, first)},
                           {Marker{firstSeconds, "Meditation_Debut"}});
    bank.writer().timeline(top + "_Opening_Replay", replaySeconds, {Clip(0.0, replay)},
                           {Marker{replaySeconds, "Meditation_Debut"}});
    // Only the first hearing has an opening of its own; the other states share the replay one.
    // Each opening carries Meditation_Debut at the end of its own words, so the marker fits
    // whichever is chosen.
    bank.writer().switchContainer(top + "_Opening", "Switch_Situation", "Etat_1er_fois",
                                  {{"Etat_1er_fois", top + "_Opening_First"},
                                   {"Etat_rejoue", top + "_Opening_Replay"},
                                   {"Etat_3iem_fois", top + "_Opening_Replay"},
                                   {"Etat_4iem_fois", top + "_Opening_Replay"}});

    std::vector<std::string> guidance;
    std::vector<double> guidanceSeconds;
    for (std::size_t g = 0; g < step.guidance.size(); ++g) {
        double seconds = 0;
        guidance.push_back(bank.voice(key + "_guide_" + std::to_string(g + 1), step.guidance[g], seconds));
        guidanceSeconds.push_back(seconds);
    }
    double closingSeconds = 0;
    const std::string closing = bank.voice(key + "_closing", step.closing, closingSeconds);
    // The travel's check-ins, each step starting at another place in the pool; declared when used.
    std::vector<PoolLine> pool;
    // bank.voice gives the length the scheduler needs and declares the line at the same time, so
    // the whole pool goes into this bank's media. checkIn below then gets back the name of a sound
    // already declared.
    for (std::size_t c = 0; c < travel.checkIns.size(); ++c) {
        double seconds = 0;
        bank.voice(checkInName(t, c), travel.checkIns[c].say, seconds);
        pool.push_back({seconds, travel.checkIns[c].silence});
    }
    // The test for an empty pool avoids a remainder by zero. With 12 lines, steps 0 to 3 start at
    // 0, 5, 10 and 3; with a multiple of 5 the starts repeat sooner, 10 lines giving 0, 5, 0, 5.
    const std::size_t poolStart = pool.empty() ? 0 : (static_cast<std::size_t>(index) * 5) % pool.size();
    auto checkIn = [&](std::size_t c) {
        double seconds = 0;
        return bank.voice(checkInName(t, c), travel.checkIns[c].say, seconds);
    };

    std::map<std::string, std::string> byLength;
    // kLengthMinutes and kLengthStates are read side by side, so they must list the same lengths
    // in the same order.
    for (int l = 0; l < 8; ++l) {
        const double d = kLengthMinutes[l] * 60.0;
        const double endBell = d - kEndBellBefore;
        // Times are worked out backwards from the end. For 600 seconds and closing words of 20,
        // the end bell rings at 590 and the words start at 590 - 6 - 20 = 564, ending 6 seconds
        // before the bell.
        const double closingAt = endBell - kClosingGap - closingSeconds;
        std::vector<Clip> clips = {Clip(0.0, music, d, kBedFadeIn, kBedFadeOut),
                                   Clip(0.0, ambience, d, kBedFadeIn, kBedFadeOut), Clip(kStartBellAt, bell),
                                   Clip(kOpeningAt, top + "_Opening")};
        if (!cue.empty()) {
            clips.emplace_back(0.0, cue, d, kBedFadeIn, kBedFadeOut);
        }
        // A switch decides which opening plays, so room is left for the longer one. With openings
        // of 40 and 15 seconds the guidance span starts at 4 + 40 + 25 = 69 and, with the closing
        // at 564, ends at 539.
        const double guidanceFrom = kOpeningAt + std::max(firstSeconds, replaySeconds) + kGuidanceMargin;
        for (const PlacedLine& line :
             scheduleGuidance(guidanceFrom, closingAt - kGuidanceMargin, guidanceSeconds, pool, poolStart)) {
            clips.emplace_back(line.at, line.checkIn ? checkIn(line.index) : guidance[line.index]);
        }
        clips.emplace_back(closingAt, closing);
        // The bell gets the last 10 seconds with a fade of 7: in a session of 600 seconds it rings
        // at 590, starts to fade at 593 and is silent at 600, where Meditation_End sits.
        clips.emplace_back(endBell, bell, kEndBellBefore, 0.0, kEndBellFade);
        const std::string name = top + "_" + kLengthStates[l];
        bank.writer().timeline(name, d, clips, {Marker{d, "Meditation_End"}});
        byLength[kLengthStates[l]] = name;
    }
    bank.writer().switchContainer(top, "Switch_Temps_Meditation", "duree_10min", byLength);
    transportEvents(bank, top, stepEvent("Play", t, s), stepEvent("Stop", t, s), stepEvent("Pause", t, s),
                    stepEvent("Resume", t, s));
}

// An unguided session: beds under the whole length, a bell at the start and at the end.
void unguided(Bank& bank, const std::string& top, const std::string& musicRecipe,
              const std::string& ambienceRecipe, const std::string& bellRecipe) {
    const std::string music = bank.loop(musicRecipe, "music");
    const std::string ambience = bank.loop(ambienceRecipe, "ambience");
    double bellSeconds = 0;
    const std::string bell = bank.once(bellRecipe, "music", bellSeconds);
    std::map<std::string, std::string> byLength;
    for (int l = 0; l < 8; ++l) {
        const double d = kLengthMinutes[l] * 60.0;
        const std::string name = top + "_" + kLengthStates[l];
        // No opening words mark the beginning here, so Meditation_Debut sits at a fixed 5 seconds.
        // Only structures are made; the callers add the events for top.
        bank.writer().timeline(name, d,
                               {Clip(0.0, music, d, kBedFadeIn, kBedFadeOut),
                                Clip(0.0, ambience, d, kBedFadeIn, kBedFadeOut), Clip(kStartBellAt, bell),
                                Clip(d - kEndBellBefore, bell, kEndBellBefore, 0.0, kEndBellFade)},
                               {Marker{kSoundscapeDebut, "Meditation_Debut"}, Marker{d, "Meditation_End"}});
        byLength[kLengthStates[l]] = name;
    }
    bank.writer().switchContainer(top, "Switch_Temps_Meditation", "duree_10min", byLength);
}

void soundscape(Bank& bank, const Travel& travel, int index) {
    const Soundscape& sc = travel.soundscapes[static_cast<std::size_t>(index)];
    const int t = travel.number;
    const int n = index + 1;
    const std::string top = "Soundscape_V" + twoDigits(t) + "_" + twoDigits(n);
    unguided(bank, top, sc.music, sc.ambience, travel.bell);
    transportEvents(bank, top, soundscapeEvent("Play", t, n), soundscapeEvent("Stop", t, n),
                    soundscapeEvent("Pause", t, n), soundscapeEvent("Resume", t, n));
}

void timerPreview(Bank& bank, const Timer& timer) {
    const std::string top = "TimerPreview_V" + twoDigits(timer.travel) + "_" + twoDigits(timer.number);
    // A preview has one fixed length of 3 minutes, so it needs no switch on the session length,
    // and it carries neither bells nor markers. Its fades are 2 and 4 seconds against a session's
    // 8 and 12.
    constexpr double kPreview = 180.0;
    bank.writer().timeline(top, kPreview,
                           {Clip(0.0, bank.loop(timer.music, "music"), kPreview, 2.0, 4.0),
                            Clip(0.0, bank.loop(timer.ambience, "ambience"), kPreview, 2.0, 4.0)},
                           {});
    bank.event(timerPreviewEvent("Play", timer.travel, timer.number), {Action("play", top, 0.0)});
    bank.event(timerPreviewEvent("Stop", timer.travel, timer.number), {Action("stop", top, 1.0)});
}

void timerSession(Bank& bank, const Timer& timer) {
    const std::string top = "Timer_V" + twoDigits(timer.travel) + "_" + twoDigits(timer.number);
    unguided(bank, top, timer.music, timer.ambience, timer.bell);
    transportEvents(bank, top, timerEvent("Play", timer.travel, timer.number),
                    timerEvent("Stop", timer.travel, timer.number),
                    timerEvent("Pause", timer.travel, timer.number),
                    timerEvent("Resume", timer.travel, timer.number));
}

// Cues with an id use its digits, the others their play name: id 42 gives "Cue_42". addCue builds
// the same form from alsoStop, so an entry there has to match it letter for letter.
std::string cueStructure(const Cue& cue) {
    return "Cue_" + (cue.id ? std::to_string(*cue.id) : cue.play);
}

std::string lowerName(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold
    // for bytes outside ASCII; taking it as unsigned char keeps the argument in range.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The first filled source decides the structure: voice, then group, then sounds. Whichever branch
// runs has to create a structure named top, because the events at the end refer to it by that
// name.
void addCue(Bank& bank, const Cue& cue) {
    const std::string top = cueStructure(cue);
    const std::string mediaKey = "vo_" + lowerName(cue.id ? std::to_string(*cue.id) : cue.play);
    double seconds = 0;
    if (!cue.voice.empty()) {
        bank.writer().randomContainer(top, {bank.voice(mediaKey, cue.voice, seconds, cue.volumeDb)});
    } else if (!cue.group.empty()) {
        std::map<std::string, std::string> children;
        for (const auto& [state, sentences] : cue.voiceByState) {
            children[state] = bank.voice(mediaKey + "_" + lowerName(state), sentences, seconds, cue.volumeDb);
        }
        // Filled in after the voices, so a state present in both maps ends up with its sound.
        for (const auto& [state, recipe] : cue.soundByState) {
            children[state] = bank.sound(top + "_" + state, recipe, cue.bus, cue.loop, cue.volumeDb);
        }
        bank.writer().switchContainer(top, cue.group, cue.defaultState, children);
    } else if (cue.sounds.size() == 1) {
        bank.sound(top, cue.sounds[0], cue.bus, cue.loop, cue.volumeDb);
    } else {
        std::vector<std::string> children;
        for (std::size_t i = 0; i < cue.sounds.size(); ++i) {
            children.push_back(bank.sound(top + "_" + std::to_string(i + 1), cue.sounds[i], cue.bus, cue.loop,
                                          cue.volumeDb));
        }
        bank.writer().randomContainer(top, children);
    }
    std::vector<Action> play;
    for (const std::string& other : cue.alsoStop) {
        play.emplace_back("stop", "Cue_" + other, 2.0);
    }
    play.emplace_back("play", top, cue.fadeIn);
    if (cue.id) {
        bank.event("", play, *cue.id);
    } else {
        bank.event(cue.play, play);
    }
    if (!cue.stop.empty()) {
        bank.event(cue.stop, {Action("stop", top, cue.stopFade)});
    }
}

// With std::filesystem an absolute right-hand path replaces what stands before it, so remotePrefix
// and id must be relative for the result to stay under "bucket".
fs::path bucketPath(const Sources& sources, const std::string& id, const std::string& file) {
    return fs::path("bucket") / sources.remotePrefix / id / file;
}

} // namespace

std::vector<AudioPackage> assembleAudio(const Sources& sources, MediaLibrary& media) {
    std::vector<AudioPackage> out;

    Bank core(sources, media, kCoreBank);
    for (const Cue& cue : sources.coreCues) {
        addCue(core, cue);
    }
    out.push_back(core.finish(fs::path("content") / "audio" / kCorePackage));

    for (const Travel& travel : sources.travels) {
        const int t = travel.number;
        // Each travel gives two packages: one with its first step and the map ambience, and a full
        // one with the remaining steps and the soundscapes. A travel needs at least one step,
        // since step 0 is used without a check.
        for (bool full : {false, true}) {
            Bank bank(sources, media, travelBank(t, full));
            if (!full) {
                guidedStep(bank, travel, 0);
                const std::string bed = bank.loop(travel.ambience, "ambience");
                bank.event(mapAmbienceEvent("Play", t), {Action("play", bed, 3.0)});
                bank.event(mapAmbienceEvent("Stop", t), {Action("stop", bed, 2.0)});
            } else {
                for (int s = 1; s < static_cast<int>(travel.steps.size()); ++s) {
                    guidedStep(bank, travel, s);
                }
                for (int s = 0; s < static_cast<int>(travel.soundscapes.size()); ++s) {
                    soundscape(bank, travel, s);
                }
            }
            for (const Cue& cue : travel.cues) {
                // A cue marked "full" goes to the full bank and any other value, empty included,
                // to the first one, so each cue lands in exactly one of the two.
                if ((cue.half == "full") == full) {
                    addCue(bank, cue);
                }
            }
            out.push_back(bank.finish(bucketPath(sources, travel.id, travelPackage(t, full))));
        }
    }

    for (const Timer& timer : sources.timers) {
        // A timer without an id has its preview and session in one bank under a fixed path. There
        // can be only one such timer, since a second would be written to the same file.
        if (timer.id.empty()) {
            Bank bank(sources, media, kTimerCoreBank);
            timerPreview(bank, timer);
            timerSession(bank, timer);
            out.push_back(bank.finish(fs::path("content") / "audio" / kTimerCorePackage));
            continue;
        }
        for (bool full : {false, true}) {
            Bank bank(sources, media, timerBank(timer.travel, timer.number, full));
            if (full) {
                timerSession(bank, timer);
            } else {
                timerPreview(bank, timer);
            }
            out.push_back(
                bank.finish(bucketPath(sources, timer.id, timerPackage(timer.travel, timer.number, full))));
        }
    }
    return out;
}

// Stops at the first failure with error set; packages already renamed stay in place.
bool writeAudioPackages(const std::vector<AudioPackage>& packages, const MediaLibrary& media,
                        const fs::path& root, std::string& error) {
    for (const AudioPackage& p : packages) {
        audio::PackageWriter writer;
        writer.add(p.bankName, p.bankText);
        for (const std::string& entry : p.media) {
            const Medium* m = media.find(entry);
            if (m == nullptr) {
                error = p.path.string() + ": " + entry + " was not rendered";
                return false;
            }
            std::ifstream in(m->file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            writer.add(entry, std::move(bytes));
        }
        const fs::path path = root / p.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // The package is written beside its target and renamed once complete, so a failed write
        // leaves an earlier package as it was.
        const fs::path tmp = path.string() + ".tmp";
        if (!writer.write(tmp, error)) {
            error = path.string() + ": " + error;
            return false;
        }
        fs::rename(tmp, path, ec);
        if (ec) {
            error = "cannot write " + path.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace content_builder

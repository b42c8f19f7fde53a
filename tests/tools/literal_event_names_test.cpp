// Every audio event, switch and state that the application posts or sets by a literal name must
// exist in some built bank: the names of every scene file, and those the code spells (found in its
// sources; the switch states are listed below with their groups, which a scan cannot pair).
#include "audio/engine.hpp"
#include "code_audio_names.hpp"
#include "tools_fixture.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Loads the built banks into an audio engine and makes it tell which names it does not know. Names
// come from three sources: the tables below, the JSON of the scene files walked by collectNames,
// and the string literals scanned from the C++ sources. The engine answers an unknown event with 0
// and a warning, and an unknown switch group or parameter with a warning alone, so the
// LiteralNames fixture gathers warnings in complaints_ for the tests to read. Switch names spelt
// in the code are compared with the table, which another test in turn sets on the engine.
const char* const kLiteralEvents[] = {
    // home, timer and loading scenes
    "Stop_MUS_1MM_Ecran_Principal",
    "Play_SFX_1MM_Apparition_Titre",
    // map advice and the stop events posted when a map closes
    "Play_Switch_Voyage_02_Map_Advise_Camel_Camp",
    "Stop_Switch_Voyage_02_Map_Advise_Camel_Camp",
    "Play_Switch_Voyage_04_Map_Advise_Legend",
    "Stop_Switch_Voyage_04_Map_Advise_Legend",
    "Play_AI_Guide_Welcome_In_Our_Application",
    "Stop_AI_Guide_Welcome_In_Our_Application",
    "Play_Switch_Voyage_06_Map_Advise_Cosmos",
    "Stop_Switch_Voyage_06_Map_Advise_Cosmos",
    "Play_Switch_Voyage_07_Map_Advise_Legend",
    "Stop_Switch_Voyage_07_Map_Advise_Legend",
    // seasons of the seventh travel
    "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Hiver",
    "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Printemps",
    "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Ete",
    "Play_AMB_1MM_Ecran_Meditation_Voyage_07_Automne",
    "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Hiver",
    "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Printemps",
    "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Ete",
    "Play_MUS_1MM_Ecran_Meditation_Voyage_07_Automne",
    // bonus meditations
    "Play_Voyage02_Etape_Bonus_Asmedan_Ready",
    "Play_Voyage02_Etape_Bonus_Asmedan_Not_Ready",
    "Stop_Voyage02_Etape_Bonus_Asmedan_Not_Ready",
    "Stop_Voyage02_Etape_Bonus_Asmedan_Ready",
    "Play_VO_Voyage07_Esprit_Ours_Unlock",
    "Play_Switch_Voyage07_esprit_Ours_Lock",
    "Stop_Switch_Voyage07_esprit_Ours_Lock",
    "Stop_VO_Voyage07_Esprit_Ours_Unlock",
    // breathing lungs of the Earth
    "Play_SFX_ULO_Respiration_Open_Fractal",
    "Play_SFX_1MM_Selection_Ma_Meditation_Amazon",
    "Play_SFX_ULO_Respiration_Close_Fractal",
    "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_In",
    "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_OUt",
    "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_In",
    "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out",
    // journal
    "Play_Switch_Voyage_01_Note_Book_Activity",
    "Stop_Switch_Voyage_01_Note_Book_Activity",
    "Play_Switch_AI_Brisel_Meditation_Congrats",
    "Stop_Switch_AI_Brisel_Meditation_Congrats",
    // sword in the stone
    "Play_SFX_ULO_Selection_Excalibur_Icon_Open",
    "Play_SFX_ULO_Selection_Excalibur_Icon_Close",
    "Play_SFX_ULO_Pierre_Runique_01",
    "Play_SFX_ULO_Pierre_Runique_02",
    "Play_SFX_ULO_Pierre_Runique_03",
    "Play_SFX_ULO_Pierre_Runique_04",
    "Play_SFX_ULO_Pierre_Runique_05",
    "Play_SFX_ULO_Pierre_Runique_06",
    "Play_SFX_ULO_Pierre_Runique_07",
    "Play_SFX_ULO_Excalibur_Activation_Magique",
    // bear spirit
    "Play_SFX_ULO_Selection_Ours_Icon_Open",
    "Play_SFX_ULO_Selection_Ours_Icon_Close",
    "Play_SFX_ULO_Trace_01",
    "Play_SFX_ULO_Trace_02",
    "Play_SFX_ULO_Trace_03",
    "Play_SFX_ULO_Trace_04",
    "Play_SFX_ULO_Trace_05",
    "Play_SFX_ULO_Trace_06",
    "Play_SFX_ULO_Trace07",
    "Play_SFX_ULO_Ours_Activation",
};

// The loading sound is known by its number only.
constexpr audio::EventId kLoadingSound = 4012024604u;

// Serves twice: one test sets every pair on the engine, and unknownCodeNames looks up here the
// groups and states found in the sources. A switch newly used in the code must therefore be added
// with its states, or the source scan reports it.
const std::pair<const char*, std::vector<const char*>> kLiteralSwitches[] = {
    {"Switch_Temps_Meditation",
     {"duree_06min", "duree_10min", "duree_15min", "duree_20min", "duree_30min", "duree_40min", "duree_50min",
      "duree_60min"}},
    {"Switch_Situation", {"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois", "Etat_4iem_fois"}},
    {"Switch_Situation_Voyage", {"Etat_1er_Voyage", "Etat_Intermediaire_Voyage", "Etat_Dernier_Voyage"}},
    {"Switch_Situation_Etape", {"Etat_1er_Etape", "Etat_Intermediaire_Etape", "Etat_Derniere_Etape"}},
    {"Switch_Saisonn", {"Hiver", "Printemps", "Ete", "Automne"}},
    {"Switch_Voyage", {"Voyage_01", "Voyage_06"}},
};

const char* const kLiteralParameters[] = {
    "Game_Parameter_Volume_Bus_Music", "Game_Parameter_Volume_Bus_Ambiance",
    "Game_Parameter_Volume_Bus_Voice", "Game_Parameter_Meditation_Current_Time"};

// Every bank of the application loaded into one engine, as a user who has everything would have.
class LiteralNames : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each starts with a freshly loaded engine and its
    // own complaints. A failed ASSERT here makes googletest skip the test body, so no test runs
    // against half-loaded banks.
    void SetUp() override {
        audio::EngineConfig config;
        config.logSink = [this](audio::LogLevel level, std::string_view line) {
            if (level >= audio::LogLevel::Warning) {
                complaints_.emplace_back(line);
            }
        };
        engine_ = std::make_unique<audio::Engine>(config);
        engine_->addBasePath(tools_test::coreAudioDir());
        ASSERT_TRUE(engine_->loadFilePackage("ULO_CORE_EN.pck"));
        ASSERT_TRUE(engine_->loadBank("SoundBank_Ulo_Core.bnk"));
        ASSERT_TRUE(engine_->loadFilePackage("ULO_TRAVEL_1_TIMER_01_CORE.pck"));
        ASSERT_TRUE(engine_->loadBank("SoundBank_Ulo_Voyage_01_Timer_01_Core.bnk"));
        for (const auto& p : tools_test::expectedPackages()) {
            // Each package has its own folder and the calls below pass bare file names, so the
            // folder has to be registered first.
            engine_->addBasePath(tools_test::bucketRoot() / p.id);
            for (const auto& [file, bank] : p.audio) {
                ASSERT_TRUE(engine_->loadFilePackage(file)) << file;
                ASSERT_TRUE(engine_->loadBank(bank)) << bank;
            }
        }
        // Loading must leave no warning, or the tests would later blame it on a name. The message
        // after << is evaluated only when the check fails, so front() is not called on an empty
        // vector.
        ASSERT_TRUE(complaints_.empty()) << complaints_.front();
    }

    std::unique_ptr<audio::Engine> engine_;
    std::vector<std::string> complaints_;
};

} // namespace

TEST_F(LiteralNames, EveryLiteralEventIsInSomeBank) {
    audio::ObjectId object = 1;
    for (const char* name : kLiteralEvents) {
        EXPECT_NE(engine_->postEvent(name, object++), 0u) << name;
    }
    EXPECT_NE(engine_->postEvent(kLoadingSound, object++), 0u);
    // A short stretch of engine time lets the posted events run, so a warning raised while they
    // play is caught by the next check, as well as one raised on posting.
    engine_->advance(0.05);
    EXPECT_TRUE(complaints_.empty()) << complaints_.front();
}

TEST_F(LiteralNames, EveryLiteralSwitchStateAndParameterIsKnown) {
    for (const auto& [group, states] : kLiteralSwitches) {
        for (const char* state : states) {
            // No result is looked at here: an unknown group shows up only as a warning, which is
            // why complaints_ is checked once after both loops.
            engine_->setSwitch(group, state, 1);
        }
    }
    for (const char* parameter : kLiteralParameters) {
        engine_->setParameter(parameter, 0.0f);
    }
    EXPECT_TRUE(complaints_.empty()) << complaints_.front();
}

namespace {

// The audio names a scene file gives its components: every text field named like an event name,
// and the step switches (group and state) of the step and soundscape buttons.
void collectNames(const nlohmann::json& j, std::set<std::string>& events,
                  std::set<std::pair<std::string, std::string>>& switches) {
    // Visits every object and array of the document, however deep, since a component may sit
    // anywhere. Names are taken only from a member called fields; other values are just walked
    // through. The two sets fold repeats, so a name used by several scenes is posted once.
    if (j.is_object()) {
        if (j.contains("fields") && j["fields"].is_object()) {
            const auto& f = j["fields"];
            for (const auto& [name, value] : f.items()) {
                // The suffix alone decides, so a new component field is covered as soon as its
                // name ends in EventName. An empty text is passed over: a field left blank is not
                // an error.
                if (name.ends_with("EventName") && value.is_string() && !value.get<std::string>().empty()) {
                    events.insert(value.get<std::string>());
                }
            }
            if (f.contains("m_soundSwitchGroupName") && f["m_soundSwitchGroupName"].is_string() &&
                !f["m_soundSwitchGroupName"].get<std::string>().empty()) {
                // A group with no state beside it is still kept, paired with an empty string, and
                // is set on the engine with the rest.
                switches.insert({f["m_soundSwitchGroupName"].get<std::string>(),
                                 f.value("m_soundSwitchStateName", std::string())});
            }
        }
        for (const auto& [key, value] : j.items()) {
            collectNames(value, events, switches);
        }
    } else if (j.is_array()) {
        for (const auto& item : j) {
            collectNames(item, events, switches);
        }
    }
}

} // namespace

// The names a scene file sets cannot drift from the banks either: each map's step buttons, for one.
TEST_F(LiteralNames, EveryNameInEverySceneFileIsInSomeBank) {
    std::set<std::string> events;
    std::set<std::pair<std::string, std::string>> switches;
    std::size_t files = 0;
    for (const auto& [where, text] : tools_test::sceneFiles()) {
        SCOPED_TRACE(where);
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(doc.is_discarded());
        collectNames(doc, events, switches);
        ++files;
    }
    EXPECT_GE(files, 7u);
    EXPECT_TRUE(events.contains("Play_Meditation_Voyage_07_Etape_08")); // the walk reached the maps
    audio::ObjectId object = 1;
    for (const std::string& name : events) {
        EXPECT_NE(engine_->postEvent(name, object++), 0u) << name;
    }
    for (const auto& [group, state] : switches) {
        engine_->setSwitch(group, state, object++);
    }
    engine_->advance(0.05);
    EXPECT_TRUE(complaints_.empty()) << complaints_.front();
}

TEST_F(LiteralNames, AnUnknownNameIsReported) {
    // The check above would pass vacuously if the engine never complained.
    EXPECT_EQ(engine_->postEvent("Play_Nothing_Of_Ours", 1), 0u);
    engine_->setSwitch("Switch_Nothing_Of_Ours", "Etat_1er_fois", 1);
    // One warning for the event and one for the group. Etat_1er_fois is a listed state, so it is
    // the group that the second call gets wrong.
    EXPECT_EQ(complaints_.size(), 2u);
}

namespace {

// Treated apart from the other sources: the demo has its own package and bank, and is tested
// against an engine that loads nothing else.
constexpr const char* kAudioDemoSource = "app/src/audio_demo.cpp";

// Gives a pointer into the static table, or null for a group that is not listed. A std::string is
// compared with a C string here, so the match is by content.
const std::vector<const char*>* listedStates(const std::string& group) {
    for (const auto& [listed, states] : kLiteralSwitches) {
        if (group == listed) {
            return &states;
        }
    }
    return nullptr;
}

// Looks through the states of every group, because the scan yields groups and states as separate
// sets. The answer says nothing about the pairing: Hiver counts as listed even when the code sets
// it on Switch_Saison.
bool stateIsListed(const std::string& state) {
    for (const auto& [group, states] : kLiteralSwitches) {
        for (const char* listed : states) {
            if (state == listed) {
                return true;
            }
        }
    }
    return false;
}

// What the code spells and no bank knows (or, for switches, the list above lacks).
std::vector<std::string> unknownCodeNames(audio::Engine& engine, const tools_test::CodeAudioNames& names,
                                          std::vector<std::string>& complaints) {
    // Filled in a fixed order: events, groups, states, then parameters, each sorted by its set.
    // The last test compares the whole vector, so the order of these loops matters. The complaints
    // passed in must be the vector that the engine's sink writes to, or no unknown parameter would
    // be noticed.
    std::vector<std::string> unknown;
    audio::ObjectId object = 1;
    for (const std::string& name : names.events) {
        if (engine.postEvent(name, object++) == 0) {
            unknown.push_back("event " + name);
        }
    }
    for (const std::string& group : names.groups) {
        if (!listedStates(group)) {
            unknown.push_back("switch group " + group + " (list it with its states above)");
        }
    }
    for (const std::string& state : names.states) {
        if (!stateIsListed(state)) {
            unknown.push_back("switch state " + state + " (list it under its group above)");
        }
    }
    for (const std::string& parameter : names.parameters) {
        // setParameter reports through the log alone, so growth of the list across this one call
        // is what ties a complaint to this parameter. With 2 complaints before and 3 after, the
        // name is added.
        const std::size_t before = complaints.size();
        engine.setParameter(parameter, 0.0f);
        if (complaints.size() != before) {
            unknown.push_back("parameter " + parameter);
        }
    }
    engine.advance(0.05);
    return unknown;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "\n  " + line;
    }
    return out;
}

} // namespace

// The names the application's code posts and sets, wherever they are spelt in its sources.
TEST_F(LiteralNames, EveryNameTheCodeSpellsIsInSomeBank) {
    const fs::path root = fs::path(ULO_ASSETS_DIR).parent_path();
    const auto names = tools_test::codeAudioNames(root, {kAudioDemoSource});
    // The walk reached the layers: the seasons' music, the meditation time and the length switch.
    EXPECT_TRUE(names.events.contains("Play_MUS_1MM_Ecran_Meditation_Voyage_07_Automne"));
    // Without these expectations a scan that found nothing would pass, since empty sets of names
    // yield no unknown ones.
    EXPECT_TRUE(names.parameters.contains("Game_Parameter_Meditation_Current_Time"));
    EXPECT_TRUE(names.groups.contains("Switch_Temps_Meditation"));
    EXPECT_TRUE(names.states.contains("duree_40min"));
    const auto unknown = unknownCodeNames(*engine_, names, complaints_);
    EXPECT_TRUE(unknown.empty()) << "the code spells names no bank knows:" << joined(unknown);
}

// The launcher's audio demo plays its own package, alone.
TEST(LiteralNamesOfTheAudioDemo, AreAllInItsBank) {
    // Declared before the engine so that it is destroyed after it: the sink holds a reference to
    // it and may be called for as long as the engine lives.
    std::vector<std::string> complaints;
    audio::EngineConfig config;
    config.logSink = [&](audio::LogLevel level, std::string_view line) {
        if (level >= audio::LogLevel::Warning) {
            complaints.emplace_back(line);
        }
    };
    audio::Engine engine(config);
    engine.addBasePath(tools_test::builtRoot() / "content" / "demo");
    ASSERT_TRUE(engine.loadFilePackage("ULO_AUDIO_DEMO.pck"));
    ASSERT_TRUE(engine.loadBank("SoundBank_Audio_Demo.bnk"));
    const auto names =
        tools_test::codeAudioNamesOf(fs::path(ULO_ASSETS_DIR).parent_path() / kAudioDemoSource);
    EXPECT_TRUE(names.events.contains("Play_Demo_Meditation"));
    const auto unknown = unknownCodeNames(engine, names, complaints);
    EXPECT_TRUE(unknown.empty()) << "the audio demo spells names its bank lacks:" << joined(unknown);
}

TEST_F(LiteralNames, AMisspeltNameInCodeIsFound) {
    // A sample with traps for the scan: names inside both kinds of comment, a lone quote as a char
    // literal, escaped quotes within a string, and a text that merely starts with Play_. The group
    // of the first setSwitch is spelt only through kGroup and must still be found.
    const char* source = R"cpp(
        // "Play_Only_Spoken_Of_In_A_Comment"
        constexpr const char* kGroup = "Switch_Situation"; /* "Stop_Nor_In_This_One" */
        void f(engine::SceneObject& o) {
            const char quote = '"';
            services::Sound::postEvent("Play_Voyage02_Etape_Bonus_Asmedan_Redy", o);
            services::Sound::setSwitch(kGroup, "Etat_5iem_fois", o);
            services::Sound::setSwitch("Switch_Saison", "Hiver", o);
            services::Sound::setParameter("Game_Parameter_Volume_Bus_Musik", 1.0f);
            log("Play_ is a prefix, \"Stop_Quoted\" is prose");
        }
    )cpp";
    tools_test::CodeAudioNames names;
    tools_test::collectCodeAudioNames(source, names);
    EXPECT_EQ(names.events, (std::set<std::string>{"Play_Voyage02_Etape_Bonus_Asmedan_Redy"}));
    EXPECT_EQ(names.groups, (std::set<std::string>{"Switch_Saison", "Switch_Situation"}));
    EXPECT_EQ(names.states, (std::set<std::string>{"Etat_5iem_fois", "Hiver"}));
    EXPECT_EQ(names.parameters, (std::set<std::string>{"Game_Parameter_Volume_Bus_Musik"}));
    const auto unknown = unknownCodeNames(*engine_, names, complaints_);
    // Hiver and Switch_Situation are found but not reported, since the table has both.
    // Etat_5iem_fois is in no group, and Switch_Saison lacks the second n of the listed
    // Switch_Saisonn.
    EXPECT_EQ(unknown,
              (std::vector<std::string>{"event Play_Voyage02_Etape_Bonus_Asmedan_Redy",
                                        "switch group Switch_Saison (list it with its states above)",
                                        "switch state Etat_5iem_fois (list it under its group above)",
                                        "parameter Game_Parameter_Volume_Bus_Musik"}));
}

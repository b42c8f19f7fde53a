// Scenes made from a kind and a travel's values: places filled whole or inside texts, repeated
// objects, objects left out with the references to them, and the mistakes named.
#include "scene_kinds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using content_builder::fillKind;
using content_builder::travelSceneValuesText;
using json = nlohmann::ordered_json;

namespace {

// Runs a kind through its JSON text and parses the result back. A refused fill returns JSON null,
// and the reason goes to `error` when the caller passed one, so a test has to look at is_null()
// before it reads any field.
json fill(const json& kind, const json& values, std::string* error = nullptr) {
    std::string out, why;
    if (!fillKind(kind.dump(), values.dump(), "MapScene2", out, why)) {
        if (error) {
            *error = why;
        }
        return nullptr;
    }
    return json::parse(out);
}

} // namespace

TEST(SceneKinds, PlacesRepeatsAndLeftOutObjects) {
    // `repeat` makes one object per listed number, and `$s` is replaced both in plain text and
    // inside a placeholder's path: for s = 1, "step$s" becomes "step1" and {{positions.$s}} looks
    // up positions.1.
    const json kind = json::parse(R"({"name": "Kind", "objects": [
      {"repeat": [0, 1], "as": "s", "object": {"id": "step$s", "name": "Step$s",
        "rect": {"anchoredPosition": "{{positions.$s}}"},
        "components": [{"type": "StepBtn", "fields": {"m_soundPlayEventName": "{{step.$s.play}}",
                                                      "m_titleFirstLine": "Step {{step.$s.number}}"}}]}},
      {"id": "bonus", "name": "Bonus", "onlyIf": "{{hasBonus}}", "children": [{"id": "inner", "name": "Inner"}]},
      {"name": "Map", "components": [{"type": "MapScene", "fields": {
        "m_bonus": {"ref": "bonus"}, "m_inner": {"ref": "inner"}, "m_steps": [{"ref": "step0"}, {"ref": "bonus/x"}]}}]}]})");
    // `positions` and `step` are arrays, so the path part 1 picks the second element: [30, 40],
    // and the step with Play_B and number 2.
    const json values = {{"positions", {{10, 20}, {30, 40}}},
                         {"step", {{{"play", "Play_A"}, {"number", 1}}, {{"play", "Play_B"}, {"number", 2}}}},
                         {"hasBonus", false}};
    const json scene = fill(kind, values);
    ASSERT_FALSE(scene.is_null());
    // The name handed to fillKind replaces the "Kind" that the kind gives itself.
    EXPECT_EQ(scene["name"], "MapScene2");
    const json& objects = scene["objects"];
    // Two objects come from the repeat and one is Map. Bonus goes because hasBonus is false, so
    // Map sits at index 2.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1]["name"], "Step1");
    // A text that is nothing but one placeholder takes the value with its type, here an array and
    // not its text.
    EXPECT_EQ(objects[1]["rect"]["anchoredPosition"], json({30, 40}));
    EXPECT_EQ(objects[1]["components"][0]["fields"]["m_soundPlayEventName"], "Play_B");
    // Inside a longer text the value is written out, so the number 2 ends up as "Step 2".
    EXPECT_EQ(objects[1]["components"][0]["fields"]["m_titleFirstLine"], "Step 2");
    const json& fields = objects[2]["components"][0]["fields"];
    EXPECT_TRUE(fields["m_bonus"].is_null());
    // `inner` has no condition of its own; it goes with its parent, and references to it are
    // cleared too.
    EXPECT_TRUE(fields["m_inner"].is_null());
    // A cleared reference in a list becomes null and keeps its slot, so later elements don't move.
    // "bonus/x" is cleared as well, though it only starts with the id of the object left out.
    EXPECT_EQ(fields["m_steps"], json::parse(R"([{"ref": "step0"}, null])"));
}

TEST(SceneKinds, MistakesAreNamed) {
    struct Case {
        const char* kind;
        const char* mistake;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "{{missing}}"}]})", "no value for {{missing}}"},
        {R"({"objects": [{"name": "a {{list}} b"}]})", "is not a text"},
        {R"({"objects": [{"name": "a {{list"}]})", "unclosed"},
        {R"({"objects": [{"name": "x", "onlyIf": "{{list}}"}]})", "not true or false"},
        {R"({"objects": [{"repeat": [1], "object": {}}]})", "needs \"as\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // `list` is an array, which makes it wrong both inside a text and as a condition, while
        // `missing` is absent from the values on purpose.
        EXPECT_TRUE(fill(json::parse(c.kind), {{"list", {1, 2}}}, &error).is_null()) << c.kind;
        EXPECT_NE(error.find(c.mistake), std::string::npos) << error;
    }
}

TEST(SceneKinds, TheContentTablesNameTheStepsAndSoundscapes) {
    content_builder::Travel travel;
    travel.number = 2;
    travel.id = "59cbb5c5-d53f-4a24-9730-56b290e80d52";
    // With eight steps the last one, index 7, is expected to be labelled as the bonus step and
    // hasBonusStep to be true.
    for (int s = 0; s < 8; ++s) {
        travel.steps.push_back({});
        travel.steps.back().title = "Step title " + std::to_string(s);
        travel.soundscapes.push_back({"Soundscape " + std::to_string(s), "", ""});
    }
    const json values = json::parse(travelSceneValuesText(travel));
    // Lists count from 0 but event names count from 1 in two digits: index 0 of travel 2 gives
    // Voyage_02 and Etape_01.
    EXPECT_EQ(values["step"][0]["play"], "Play_Meditation_Voyage_02_Etape_01");
    EXPECT_EQ(values["step"][7]["resume"], "Resume_Meditation_Voyage_02_Etape_08");
    EXPECT_EQ(values["step"][7]["label"], "Bonus step");
    EXPECT_EQ(values["step"][3]["switchState"], "Etape_04");
    // Soundscapes are looked up by text keys that also count from 0, so key "1" leads to the event
    // ending in 02.
    EXPECT_EQ(values["soundscape"]["1"]["play"], "Play_Soundscape_Voyage_02_02");
    EXPECT_EQ(values["soundscape"]["6"]["title"], "Soundscape 6");
    EXPECT_EQ(values["minutes"]["40"], 40);
    EXPECT_EQ(values["hasBonusStep"], true);
    EXPECT_EQ(values["pictures"], "bundles/ulo_travel_2_amorce_en/");
    EXPECT_EQ(values["mapAmbience"]["play"], "Play_AMB_Map_Voyage_02");
}

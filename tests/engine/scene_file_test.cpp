/*
 * Checks how scene and template files become objects, from text on disk to a running world. Each
 * test writes JSON into its own temporary content folder, points a harness at that folder, then
 * loads scenes or instantiates templates and inspects the objects, the log and the active scene.
 * Files must be written before the load that reads them, and a name such as "Main" stands for
 * scenes/Main.scene.json. One scene text and the template it uses are shared by the tests of
 * building and reading ahead; refusals use small texts with one mistake each.
 */
#include "engine/scene_read_ahead.hpp"
#include "engine/testing/harness.hpp"
#include "engine_fixture.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
using engine_test::Everything;

namespace {

// GoogleTest makes a new fixture for each test, so tests share no files. The harness is a local of
// the test body and is gone before the destructor removes the folder it reads.
class SceneFiles : public ::testing::Test {
protected:
    SceneFiles() : content(engine::testing::makeTempFolder("ulo-content")) {
        engine_test::registerTestTypes();
        std::filesystem::create_directories(content / "scenes");
        std::filesystem::create_directories(content / "templates");
    }
    ~SceneFiles() override { std::filesystem::remove_all(content); }

    void write(const std::string& relative, const std::string& text) {
        // The stream is a temporary and is closed at the end of the statement, so the text is
        // written out before a following line loads it. An existing file is replaced, which the
        // tests use to change a template or swap the bad scene.
        std::ofstream(content / relative) << text;
    }

    std::filesystem::path content;
};

// Panel refers to "stone" before that object appears, so references can only be resolved once the
// ids of the whole tree are known. 4012024604 is above 2147483647, the largest signed 32-bit
// number, and needs an unsigned field. m_three gets two values although it has a third element,
// and "Volume" has no argument, so it takes the value of the event.
constexpr const char* kScene = R"({
  "name": "Main",
  "objects": [
    { "id": "panel", "name": "Panel", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
      "components": [
        { "type": "Everything", "id": "everything", "fields": {
            "m_flag": true, "m_count": -3, "m_playingId": 4012024604, "m_speed": 0.5, "m_text": "Sahara",
            "m_mood": 2, "m_color": "#336699CC", "m_v2": [1, 2], "m_v3": [1, 2, 3],
            "m_numbers": [1, 2, 3], "m_three": [0.5, 1.5],
            "m_objects": [ {"ref": "stone"}, null ],
            "m_target": {"ref": "stone"}, "m_peer": {"ref": "stone"},
            "m_picture": "pictures/sahara/background.png", "m_template": "Stone",
            "m_onClick": [ {"target": "everything", "operation": "Ping"},
                           {"target": "stone", "operation": "Add", "argument": 7},
                           {"target": "everything", "operation": "Volume"} ] } }
      ],
      "children": [
        { "id": "stone", "name": "Stone", "active": false, "transform": { "position": [1, 2, 3], "scale": [2, 2, 2] },
          "components": [ { "type": "Everything", "fields": { "m_text": "inner" } } ] },
        { "id": "button", "name": "Button", "instance": "Stone",
          "overrides": { "body": { "m_text": "overridden", "m_target": {"ref": "stone"} } } }
      ] }
  ]
})";

// The id "body" does two jobs: m_peer refers to it inside the template, and the scene's overrides
// use it to choose the component they change.
constexpr const char* kStoneTemplate = R"({
  "template": "Stone",
  "object": { "name": "StoneTemplate", "components": [
      { "type": "Everything", "id": "body", "fields": { "m_text": "template", "m_peer": {"ref": "body"} } } ],
    "children": [ { "name": "Glow" } ] }
})";

TEST_F(SceneFiles, BuildTheTreeWithEveryKindOfFieldAndReference) {
    write("scenes/Main.scene.json", kScene);
    write("templates/Stone.template.json", kStoneTemplate);
    engine::testing::Harness h({.contentFolder = content});
    ASSERT_TRUE(h.loadScene("Main"));

    SceneObject* panel = h.find("Panel");
    ASSERT_NE(panel, nullptr);
    auto* e = panel->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    SceneObject* stone = panel->findChild("Stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_FALSE(stone->activeSelf());
    EXPECT_EQ(stone->transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_TRUE(panel->rect().isRect);
    EXPECT_EQ(panel->rect().anchorMax, (Vec2{1, 1}));

    EXPECT_TRUE(e->m_flag);
    EXPECT_EQ(e->m_count, -3);
    EXPECT_EQ(e->m_playingId, 4012024604u);
    EXPECT_EQ(e->m_text, "Sahara");
    EXPECT_EQ(e->m_mood, engine_test::Mood::Asleep);
    // "#336699CC" is read as red, green, blue, alpha: blue is 153 / 255 = 0.6 and alpha is 204 /
    // 255 = 0.8.
    EXPECT_NEAR(e->m_color.b, 0x99 / 255.0f, 1e-6);
    EXPECT_NEAR(e->m_color.a, 0xCC / 255.0f, 1e-6);
    EXPECT_EQ(e->m_numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->m_three[1], 1.5f);
    // The file gives only [0.5, 1.5]; the element left out is 0.
    EXPECT_EQ(e->m_three[2], 0.0f);
    ASSERT_EQ(e->m_objects.size(), 2u);
    EXPECT_EQ(e->m_objects[0].get(), stone);
    EXPECT_FALSE(e->m_objects[1]);
    EXPECT_EQ(e->m_target.get(), stone);
    EXPECT_EQ(e->m_peer.get(), stone->getComponent<Everything>()) << "an object given for a component field";
    EXPECT_EQ(e->m_picture.path, "pictures/sahara/background.png");
    EXPECT_EQ(e->m_template.name, "Stone");

    // The template instance: a deep copy with its own internal references and the overrides.
    SceneObject* button = panel->findChild("Button");
    ASSERT_NE(button, nullptr);
    auto* body = button->getComponent<Everything>();
    EXPECT_EQ(body->m_text, "overridden");
    EXPECT_EQ(body->m_target.get(), stone) << "overrides refer to the scene's objects";
    EXPECT_EQ(body->m_peer.get(), body) << "references inside a template stay inside the copy";
    EXPECT_NE(button->findChild("Glow"), nullptr);

    // Bindings: fixed argument, event value, and a target given as an object.
    e->m_onClick.invoke(Value{0.25f});
    // The event carries 0.25. Ping records no value, Volume receives the 0.25, and Add uses its
    // fixed 7 instead. Add is found on the component of the object Stone and runs although that
    // object is inactive.
    EXPECT_EQ(e->calls, (std::vector<std::string>{"Ping", "Volume 0.250000"}));
    EXPECT_EQ(stone->getComponent<Everything>()->calls, (std::vector<std::string>{"Add 7"}));
}

TEST_F(SceneFiles, AFileReadAheadIsTakenOnlyForItsVeryTextAndOnlyOnce) {
    write("scenes/Main.scene.json", kScene);
    write("templates/Stone.template.json", kStoneTemplate);
    readSceneAhead(content, "Main");
    std::string why;
    // What was read ahead must equal a direct parse of the same text, so that a load gives the
    // same scene either way.
    EXPECT_EQ(detail::takeSceneAhead(kScene), parseSceneDocument(kScene, why));
    EXPECT_EQ(detail::takeSceneAhead(kStoneTemplate), parseSceneDocument(kStoneTemplate, why))
        << "the scene first, then the templates it names";
    EXPECT_FALSE(detail::takeSceneAhead(kStoneTemplate)) << "taken once";
    EXPECT_FALSE(detail::takeSceneAhead(std::string(kScene) + " ")) << "another text";
    detail::dropSceneAhead();
    readSceneAhead(content, "Main");
    detail::dropSceneAhead();
    EXPECT_FALSE(detail::takeSceneAhead(kScene)) << "dropped";

    // The template changes after it was read ahead: the scene is built from the file as it is now.
    readSceneAhead(content, "Main");
    EXPECT_FALSE(detail::takeSceneAhead("")); // waits for the reading
    std::string changed = kStoneTemplate;
    // "Mist" is as long as "Glow", so the changed template has the same length as the one read
    // ahead; only comparing the text itself tells them apart.
    changed.replace(changed.find("Glow"), 4, "Mist");
    // Written only after the reading has ended, so what was read ahead holds the old template.
    write("templates/Stone.template.json", changed);
    engine::testing::Harness h({.contentFolder = content});
    ASSERT_TRUE(h.loadScene("Main"));
    SceneObject* button = h.find("Panel")->findChild("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->findChild("Mist"), nullptr);
    EXPECT_EQ(button->findChild("Glow"), nullptr);
    EXPECT_EQ(button->getComponent<Everything>()->m_text, "overridden") << "the scene read ahead, whole";
    EXPECT_FALSE(detail::takeSceneAhead(kStoneTemplate)) << "what the first scene left is dropped";
}

TEST_F(SceneFiles, TemplatesAndCopiesAreDeepAtRunTime) {
    write("templates/Stone.template.json", kStoneTemplate);
    engine::testing::Harness h({.contentFolder = content});
    SceneObject& parent = h.world().createObject("Parent");
    SceneObject* a = h.scenes().instantiate("Stone", &parent);
    SceneObject* b = h.scenes().instantiate(TemplateRef{"Stone"}, &parent);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->parent(), &parent);
    EXPECT_EQ(a->getComponent<Everything>()->m_peer.get(), a->getComponent<Everything>());
    EXPECT_EQ(b->getComponent<Everything>()->m_peer.get(), b->getComponent<Everything>());

    SceneObject& outside = h.world().createObject("Outside");
    a->getComponent<Everything>()->m_target = Handle<SceneObject>(outside);
    a->getComponent<Everything>()->m_count = 42;
    // clone copies the object as it is now, not its template: m_count is 42, a value set at run
    // time. m_peer pointed inside the original and moves to the copy; m_target pointed outside and
    // keeps its object.
    SceneObject* copy = h.scenes().clone(*a, &parent);
    ASSERT_NE(copy, nullptr);
    auto* c = copy->getComponent<Everything>();
    EXPECT_EQ(c->m_count, 42);
    EXPECT_EQ(c->m_peer.get(), c) << "internal references point into the copy";
    EXPECT_EQ(c->m_target.get(), &outside) << "outside references stay";
    EXPECT_NE(copy->findChild("Glow"), a->findChild("Glow"));

    // An unknown template gives null and a log entry, so callers must test the result.
    EXPECT_EQ(h.scenes().instantiate("Missing"), nullptr);
    EXPECT_TRUE(h.loggedSubstring("Cannot instantiate template \"Missing\""));
}

// The text in what labels the case when it fails, and each text in messageHas must occur in the
// message that the load logs last.
struct BadCase {
    const char* what;
    std::string scene;
    std::vector<const char*> messageHas;
};

// Objects nested in a chain, `levels` deep.
std::string nestedObjects(int levels) {
    // For levels = 1 the result is {"objects":[{"name":"n","children":[]}]}. Each level adds an
    // object and an array, so the JSON nests 2 + 2 * levels deep.
    std::string text = R"({"objects":[)";
    for (int i = 0; i < levels; ++i) {
        text += R"({"name":"n","children":[)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text + "]}";
}

TEST_F(SceneFiles, AMistakeIsRefusedWithFileObjectAndFieldAndNothingIsCreated) {
    // The two nesting limits are separate. 97 nested objects make JSON 196 levels deep, under the
    // limit of 256, so it is the object limit of 96 that refuses them; 50000 objects break the
    // JSON limit. 9999999999 is a valid JSON number but too large for a 32-bit int, and "wrong
    // kind" points m_peer at an object that has no Everything component.
    const std::vector<BadCase> cases = {
        {"not json", "{ nope", {"not valid JSON"}},
        {"unknown type",
         R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         {"object \"A\"", "unknown component type", "Nope"}},
        {"unknown field",
         R"({"objects":[{"name":"A","components":[{"type":"Everything","fields":{"m_nope":1}}]}]})",
         {"object \"A\"", "field m_nope", "unknown field of Everything"}},
        {"wrong value",
         R"({"objects":[{"name":"P","children":[{"name":"A","components":[{"type":"Everything","fields":{"m_count":"three"}}]}]}]})",
         {"object \"P/A\"", "field m_count", "whole number"}},
        {"out of range",
         R"({"objects":[{"name":"A","components":[{"type":"Everything","fields":{"m_count":9999999999}}]}]})",
         {"field m_count", "out of range"}},
        {"missing id",
         R"({"objects":[{"name":"A","components":[{"type":"Everything","fields":{"m_target":{"ref":"ghost"}}}]}]})",
         {"field m_target", "\"ghost\""}},
        {"wrong kind",
         R"({"objects":[{"id":"b","name":"B"},{"name":"A","components":[{"type":"Everything","fields":{"m_peer":{"ref":"b"}}}]}]})",
         {"field m_peer", "does not name"}},
        {"bad binding",
         R"({"objects":[{"id":"a","name":"A","components":[{"type":"Everything","fields":{"m_onClick":[{"target":"a","operation":"Nope"}]}}]}]})",
         {"field m_onClick", "no operation Nope"}},
        {"bad argument",
         R"({"objects":[{"id":"a","name":"A","components":[{"type":"Everything","fields":{"m_onClick":[{"target":"a","operation":"Add","argument":"x"}]}}]}]})",
         {"Add takes an int"}},
        {"unknown object key",
         R"({"objects":[{"name":"A","colour":"red"}]})",
         {"object \"A\"", "\"colour\""}},
        {"duplicate id", R"({"objects":[{"id":"x","name":"A"},{"id":"x","name":"B"}]})", {"used twice"}},
        {"bad colour",
         R"({"objects":[{"name":"A","components":[{"type":"Everything","fields":{"m_color":"#zz0000"}}]}]})",
         {"field m_color", "colour"}},
        {"unknown template",
         R"({"objects":[{"name":"A","instance":"Nope"}]})",
         {"unknown template \"Nope\""}},
        // Bundles bring scene files from outside: a deep one is refused, not a stack overflow.
        {"deep file", nestedObjects(50000), {"nests deeper than 256 levels"}},
        {"deep objects", nestedObjects(97), {"objects nest deeper than 96 levels"}},
        {"deep template",
         R"({"objects":[{"name":"A","instance":"Deep"}]})",
         {"template \"Deep\"", "nests deeper than 256 levels"}},
    };
    const std::string chain = nestedObjects(400);
    // The opening {"objects":[ has 12 characters and the closing ]} has 2, so taking away 14
    // leaves the outermost object of the chain alone, as the value of "object". Its 400 levels
    // nest 800 deep, past the limit of 256.
    write("templates/Deep.template.json",
          R"({"template":"Deep","object":)" + chain.substr(12, chain.size() - 14) + "}");
    write("scenes/Good.scene.json", R"({"objects":[{"name":"Stays"}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("scenes/Bad.scene.json", c.scene);
        engine::testing::Harness h({.contentFolder = content});
        // A good scene is loaded first in each case, so a refusal has objects and an active name
        // that it must leave alone.
        ASSERT_TRUE(h.loadScene("Good"));
        const std::size_t before = h.world().objectCount();
        EXPECT_FALSE(h.loadScene("Bad"));
        EXPECT_EQ(h.world().objectCount(), before) << "nothing of a refused file stays";
        EXPECT_NE(h.find("Stays"), nullptr) << "the current scene stays";
        EXPECT_EQ(h.scenes().activeSceneName(), "Good");
        const auto entries = Log::entries();
        ASSERT_FALSE(entries.empty());
        // The refusal must be the last entry in the log; a message logged after it would be tested
        // in its place. It names the scene file even when the mistake lies in the template that
        // the scene uses.
        const std::string& message = entries.back().text;
        EXPECT_NE(message.find("Bad.scene.json"), std::string::npos) << message;
        for (const char* part : c.messageHas) {
            EXPECT_NE(message.find(part), std::string::npos) << "missing \"" << part << "\" in: " << message;
        }
    }
}

TEST_F(SceneFiles, ObjectsNestUpToTheirCap) {
    // 96 is the largest depth accepted, one below the 97 refused above. The object count equals
    // the depth, so loading adds no object of its own to the world.
    write("scenes/Deep.scene.json", nestedObjects(96));
    engine::testing::Harness h({.contentFolder = content});
    ASSERT_TRUE(h.loadScene("Deep"));
    EXPECT_EQ(h.world().objectCount(), 96u);
}

TEST_F(SceneFiles, ScenesSwitchAtTheStartOfTheNextFrameAndUnknownNamesKeepTheCurrentOne) {
    write("scenes/First.scene.json", R"({"objects":[{"name":"One","components":[{"type":"Recorder"}]}]})");
    write("scenes/Second.scene.json", R"({"objects":[{"name":"Two"}]})");
    engine::testing::Harness h({.contentFolder = content});
    // This only asks for the scene: the returned load becomes done in the frame that makes the
    // switch.
    auto load = h.scenes().loadScene("First");
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(h.find("One"), nullptr) << "nothing happens before the next frame";
    h.frame();
    EXPECT_TRUE(load->isDone);
    EXPECT_NE(h.find("One"), nullptr);

    // These names are refused at the call, before a frame runs, and the frame that follows must
    // leave the current scene as it was. A name with a path in it is refused like an unknown one.
    for (const std::string& bad : {std::string(), std::string("Nowhere"), std::string("../First")}) {
        auto refused = h.scenes().loadScene(bad);
        EXPECT_TRUE(refused->failed);
        h.frame();
        EXPECT_NE(h.find("One"), nullptr);
    }
    EXPECT_TRUE(h.logged("Cannot load a scene without a name"));
    EXPECT_TRUE(h.logged("Cannot load scene \"Nowhere\": no scene has that name"));

    // A Handle turns false once its object is destroyed, where the raw pointer from find would be
    // left dangling.
    Handle<SceneObject> one(h.find("One"));
    ASSERT_TRUE(h.loadScene("Second"));
    EXPECT_FALSE(one) << "the old scene is gone";
    EXPECT_NE(h.find("Two"), nullptr);
    EXPECT_EQ(h.scenes().activeSceneName(), "Second");
}

} // namespace

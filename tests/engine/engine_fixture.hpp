/*
 * Supplies the components through which engine tests observe the life cycle and the reflection.
 * The recorders write each call into one shared journal, so the order of calls across several
 * objects can be compared as a list. Everything offers reflected fields and operations of many
 * kinds, and notes each operation it receives. A test has to call registerTestTypes before it uses
 * these types by name.
 */
#pragma once
// Small components shared by the engine tests.

#include "engine/engine.hpp"

#include <string>
#include <vector>

namespace engine_test {

// Records every life-cycle call into a shared journal as "name:call".
class Recorder : public engine::Component {
public:
    // Shared by all recorders and not owned. A test points it at its own vector and must set it
    // back to null before that vector is gone. While it is null, nothing is noted.
    static inline std::vector<std::string>* journal = nullptr;
    std::string m_label = "r";

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        // Counted even when no journal is set, so updates can be checked without one.
        ++updates;
        note("update");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationFocus(bool focus) override { note(focus ? "focus" : "blur"); }

    int updates = 0;

    static void reflect(engine::TypeBuilder<Recorder>& t) { t.field("m_label", &Recorder::m_label); }

private:
    void note(const char* what) {
        if (journal) {
            // A recorder labelled "a" that is updated adds "a:update".
            journal->push_back(m_label + ":" + what);
        }
    }
};

class EarlyRecorder : public Recorder {
public:
    static void reflect(engine::TypeBuilder<EarlyRecorder>& t) {
        // The base's reflect takes a builder for Recorder and is hidden by this one, so the label
        // is listed again. The execution order is the only difference from a plain Recorder.
        t.field("m_label", &EarlyRecorder::m_label).executionOrder(-100);
    }
};

// A component with a field of every kind and operations of every arity.
enum class Mood { Calm = 0, Awake = 1, Asleep = 2 };

// The members start at zero, false or empty, so a value that arrives through reflection can be
// told from the default. Operations append their name and argument to calls: Add with 5 gives "Add
// 5".
class Everything : public engine::Component, public engine::ColorTarget {
public:
    bool m_flag = false;
    int m_count = 0;
    unsigned m_playingId = 0;
    float m_speed = 0;
    std::string m_text;
    Mood m_mood = Mood::Calm;
    engine::Color m_color{};
    engine::Vec2 m_v2{};
    engine::Vec3 m_v3{};
    std::vector<int> m_numbers;
    std::array<float, 3> m_three{};
    std::vector<engine::Handle<engine::SceneObject>> m_objects;
    engine::Handle<engine::SceneObject> m_target;
    // Refers to a component of the same class, whereas the handles above refer to scene objects.
    engine::Handle<Everything> m_peer;
    engine::AssetRef m_picture;
    engine::TemplateRef m_template;
    engine::ScriptEvent m_onClick;

    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void SetFlag(bool b) { calls.push_back(std::string("SetFlag ") + (b ? "true" : "false")); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, so 0.5 is noted as "Volume 0.500000".
    void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }

    // Both accessors work on m_color, so a colour set through ColorTarget is also seen through the
    // reflected field, and the other way round.
    engine::Color color() const override { return m_color; }
    void setColor(engine::Color c) override { m_color = c; }

    static void reflect(engine::TypeBuilder<Everything>& t) {
        // The optional third argument of operation is the category: Ping and Say carry one, and
        // the other three go without.
        t.field("m_flag", &Everything::m_flag)
            .field("m_count", &Everything::m_count)
            .field("m_playingId", &Everything::m_playingId)
            .field("m_speed", &Everything::m_speed)
            .field("m_text", &Everything::m_text)
            .field("m_mood", &Everything::m_mood)
            .field("m_color", &Everything::m_color)
            .field("m_v2", &Everything::m_v2)
            .field("m_v3", &Everything::m_v3)
            .field("m_numbers", &Everything::m_numbers)
            .field("m_three", &Everything::m_three)
            .field("m_objects", &Everything::m_objects)
            .field("m_target", &Everything::m_target)
            .field("m_peer", &Everything::m_peer)
            .field("m_picture", &Everything::m_picture)
            .field("m_template", &Everything::m_template)
            .field("m_onClick", &Everything::m_onClick)
            .operation("Ping", &Everything::Ping, "Debug")
            .operation("SetFlag", &Everything::SetFlag)
            .operation("Add", &Everything::Add)
            .operation("Volume", &Everything::Volume)
            .operation("Say", &Everything::Say, "Debug");
    }
};

// The registry is global, so the types stay known to tests that run later in the same process.
inline void registerTestTypes() {
    auto& r = engine::TypeRegistry::global();
    r.add<Recorder>("Recorder");
    r.add<EarlyRecorder>("EarlyRecorder");
    r.add<Everything>("Everything");
}

} // namespace engine_test

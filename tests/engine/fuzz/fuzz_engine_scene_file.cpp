// Feeds arbitrary bytes to the scene loader as a scene document and as a template document:
// a refusal is fine, a crash or a half-built tree is not. The text goes through the same parse
// (with its depth cap) as a scene file from a bundle.
#include "engine/engine.hpp"

#include <cstdint>
#include <cstdlib>

namespace {

class Probe : public engine::Component {
public:
    int m_count = 0;
    float m_speed = 0;
    std::string m_text;
    std::vector<engine::Handle<engine::SceneObject>> m_objects;
    engine::Handle<Probe> m_peer;
    engine::Color m_color{};
    engine::ScriptEvent m_onClick;
    void Ping() {}
    void Add(int) {}
    static void reflect(engine::TypeBuilder<Probe>& t) {
        t.field("m_count", &Probe::m_count)
            .field("m_speed", &Probe::m_speed)
            .field("m_text", &Probe::m_text)
            .field("m_objects", &Probe::m_objects)
            .field("m_peer", &Probe::m_peer)
            .field("m_color", &Probe::m_color)
            .field("m_onClick", &Probe::m_onClick)
            .operation("Ping", &Probe::Ping)
            .operation("Add", &Probe::Add);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        engine::Log::setEchoToStderr(false);
        engine::TypeRegistry::global().add<Probe>("Probe");
        return true;
    }();
    (void)ready;
    engine::World world;
    engine::SceneLoader loader(world, engine::TypeRegistry::global(), [](const std::string&) {
        return std::optional<std::pair<std::string, std::string>>(
            std::pair<std::string, std::string>("t", R"({"template":"T","object":{"name":"T"}})"));
    });
    std::string problem;
    const auto doc =
        engine::parseSceneDocument(std::string_view(reinterpret_cast<const char*>(data), size), problem);
    if (!doc) {
        return 0;
    }
    for (bool asTemplate : {false, true}) {
        const std::size_t before = world.objectCount();
        auto result = asTemplate ? loader.loadTemplate(*doc, "fuzz") : loader.loadScene(*doc, "fuzz");
        if (!result.ok && world.objectCount() != before) {
            std::abort(); // a refused document must leave nothing behind
        }
        world.clearAll();
    }
    engine::Log::clear();
    return 0;
}

/*
 * Looks up types, fields and operations at run time and calls operations on live components. The
 * registry hands out a TypeInfo, whose call method checks the argument against the operation
 * before running it. A ScriptEvent binding pairs such an operation with a component handle.
 * registerTestTypes runs before the lookups, so the test types are known to the registry.
 */
#include "engine/testing/harness.hpp"
#include "engine_fixture.hpp"

#include <gtest/gtest.h>

using namespace engine;
using engine_test::Everything;

namespace {

TEST(Reflection, TheRegistryDescribesFieldsAndOperationsByCategory) {
    engine_test::registerTestTypes();
    const TypeInfo* type = TypeRegistry::global().find("Everything");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->fields.front().name, "m_flag");
    EXPECT_EQ(type->findField("m_target")->typeName, "object reference");
    EXPECT_EQ(type->findOperation("Say")->arg, ArgKind::Text);
    std::vector<std::string> debug;
    for (const auto& op : type->operations) {
        if (op.category == "Debug" && op.arg == ArgKind::None) {
            debug.push_back(op.name);
        }
    }
    EXPECT_EQ(debug, (std::vector<std::string>{"Ping"})) << "what a debug panel lists";
    // Lookup by C++ type gives the very same TypeInfo object as lookup by name.
    EXPECT_EQ(TypeRegistry::global().find(typeid(Everything)), type);
}

TEST(Reflection, OperationsAreCalledByNameWithCheckedArguments) {
    engine_test::registerTestTypes();
    engine::testing::Harness h;
    auto& e = h.world().createObject("o").addComponent<Everything>();
    const TypeInfo* type = e.typeInfo();
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->call(e, "SetFlag", true));
    EXPECT_TRUE(type->call(e, "Add", 2.6f)) << "a float rounds for an int operation";
    EXPECT_TRUE(type->call(e, "Say", std::string("om")));
    EXPECT_FALSE(type->call(e, "Say", 3));
    EXPECT_FALSE(type->call(e, "Missing"));
    // The refused calls leave no trace: an unfit argument or an unknown name returns false without
    // running anything.
    EXPECT_EQ(e.calls, (std::vector<std::string>{"SetFlag true", "Add 3", "Say om"}));
    EXPECT_TRUE(h.logged("Everything.Say takes a text"));
}

TEST(Reflection, BindingsToDestroyedTargetsAreSkipped) {
    engine_test::registerTestTypes();
    engine::testing::Harness h;
    auto& target = h.world().createObject("t").addComponent<Everything>();
    ScriptEvent click;
    click.addBinding({Handle<Component>(target), target.typeInfo()->findOperation("Ping"), {}, false});
    int listened = 0;
    click.addListener([&](const Value&) { ++listened; });
    click.invoke();
    EXPECT_EQ(target.calls.size(), 1u);
    h.world().destroy(target.object());
    h.frame();
    // The binding's handle is dead now, so it is passed over, while the plain listener is called a
    // second time.
    click.invoke();
    EXPECT_EQ(listened, 2);
}

} // namespace

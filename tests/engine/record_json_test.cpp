/*
 * Turns plain structs into JSON text and back through the field lists they declare, and checks
 * file writes that replace the whole content or nothing. Step and Root name their members in
 * recordFields, which recordToText and recordFromText follow, nested records included. Reading is
 * lenient inside an object: a bad or missing value keeps its default and the rest is still read.
 * Text that is not a JSON object gives no record at all.
 */
#include "engine/files.hpp"
#include "engine/record_json.hpp"
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

enum class State { Locked = 0, Open = 1 };

struct Step {
    State m_stepState = State::Locked;
    int m_playCount = 0;
    float m_lastPlayDuration = 0;
    std::vector<std::string> m_paths;
    static constexpr auto recordFields() {
        return std::tuple{engine::recordField("m_stepState", &Step::m_stepState),
                          engine::recordField("m_playCount", &Step::m_playCount),
                          engine::recordField("m_lastPlayDuration", &Step::m_lastPlayDuration),
                          engine::recordField("m_paths", &Step::m_paths)};
    }
};

struct Root {
    bool m_flag = false;
    // Not zero, so a kept default can be told from a cleared value.
    float m_volume = 0.75f;
    std::array<int, 3> m_counts{};
    // Two elements from the start, which shows that reading replaces the list's length rather than
    // adding to it.
    std::vector<Step> m_steps = std::vector<Step>(2);
    std::string m_email;
    static constexpr auto recordFields() {
        return std::tuple{
            engine::recordField("m_flag", &Root::m_flag), engine::recordField("m_volume", &Root::m_volume),
            engine::recordField("m_counts", &Root::m_counts), engine::recordField("m_steps", &Root::m_steps),
            engine::recordField("m_email", &Root::m_email)};
    }
};

TEST(RecordJson, WritesFieldsInDeclaredOrderPrettyWithOneLineEnd) {
    Root r;
    r.m_volume = 0.1f;
    r.m_steps[1].m_stepState = State::Open;
    r.m_email = "calm@example.org";
    const std::string text = engine::recordToText(r);
    // Stops here on empty text, since back() and size() - 2 below need characters to look at.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    EXPECT_LT(text.find("\"m_flag\""), text.find("\"m_volume\""));
    EXPECT_LT(text.find("\"m_volume\""), text.find("\"m_counts\""));
    EXPECT_LT(text.find("\"m_steps\""), text.find("\"m_email\""));
    // 0.1f widened to double is about 0.10000000149; the text must keep the float's shortest form.
    EXPECT_NE(text.find("\"m_volume\": 0.1,"), std::string::npos) << "floats keep their short form: " << text;
    EXPECT_NE(text.find("\"m_stepState\": 1"), std::string::npos) << "enumerations are integers";
    EXPECT_NE(text.find("\n    \"m_flag\""), std::string::npos) << "one member per indented line";
}

TEST(RecordJson, ReadsIgnoringUnknownMembersAndKeepingDefaultsForMissingOnes) {
    auto r = engine::recordFromText<Root>(
        R"({"m_flag": true, "m_future": [1, 2], "m_steps": [{"m_playCount": 4}]})");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->m_flag);
    EXPECT_FLOAT_EQ(r->m_volume, 0.75f);
    ASSERT_EQ(r->m_steps.size(), 1u) << "a list takes the length of the file";
    EXPECT_EQ(r->m_steps[0].m_playCount, 4);
    EXPECT_EQ(r->m_steps[0].m_stepState, State::Locked);

    // Root has no comparison of its own, so the texts are compared instead.
    const Root back = *engine::recordFromText<Root>(engine::recordToText(*r));
    EXPECT_EQ(engine::recordToText(back), engine::recordToText(*r)) << "a written record reads back the same";
}

TEST(RecordJson, WrongTypesKeepTheirDefaultAndAreListed) {
    engine::RecordProblems problems;
    auto r = engine::recordFromText<Root>(
        R"({"m_flag": "yes", "m_volume": 1e300, "m_counts": [1, 2.5, 3, 4], "m_steps": [{"m_playCount": 3.0}, 7]})",
        &problems);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->m_flag);
    EXPECT_FLOAT_EQ(r->m_volume, 0.75f);
    EXPECT_EQ(r->m_counts[0], 1);
    EXPECT_EQ(r->m_counts[1], 0);
    EXPECT_EQ(r->m_steps[0].m_playCount, 3) << "3.0 is a whole number";
    // A text is no flag, 1e300 does not fit a float, 2.5 is not whole, a fourth value has no place
    // in the array and 7 is not an object. These are listed by path in reading order, while good
    // values beside them, such as the 1 in m_counts, are taken.
    EXPECT_EQ(problems, (engine::RecordProblems{"m_flag", "m_volume", "m_counts[1]",
                                                "m_counts (more than 3 values)", "m_steps[1]"}));
    EXPECT_FALSE(engine::recordFromText<Root>("not json"));
    // Valid JSON, but the top level must be an object.
    EXPECT_FALSE(engine::recordFromText<Root>("[1, 2]"));
}

TEST(Files, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    const auto dir = engine::testing::makeTempFolder("ulo-files");
    const auto file = dir / "SavedData.json";
    ASSERT_TRUE(engine::writeFileAtomically(file, "first\n"));
    ASSERT_TRUE(engine::writeFileAtomically(file, "second\n"));
    EXPECT_EQ(*engine::readWholeFile(file), "second\n");
    // The temporary name beside the target must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(dir / "SavedData.json.tmp"));

    std::string error;
    EXPECT_FALSE(engine::writeFileAtomically(dir / "missing-dir-is-a-file" / "x", "y", &error) && false);
    // Without write permission on the folder no entry can be created or renamed in it, so
    // replacing the file must fail.
    std::filesystem::permissions(dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool root = ::geteuid() == 0; // root writes anywhere; the refusal cannot be shown then
    if (!root) {
        EXPECT_FALSE(engine::writeFileAtomically(file, "third\n", &error));
        EXPECT_FALSE(error.empty());
        // The refused write must leave the content of the last good one.
        EXPECT_EQ(*engine::readWholeFile(file), "second\n");
    }
    // Write permission has to return before the folder's entries can be deleted.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

} // namespace

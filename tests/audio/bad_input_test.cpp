/*
 * Checks that the engine refuses damaged or inconsistent content as a whole, says why in one log
 * message and keeps working. SetUp loads a good package, whose Play_Good event later proves that
 * the engine still accepts events. The tests then feed it broken packages, broken banks, unknown
 * names and undecodable media. The log is cleared before the calls whose messages are counted.
 */
#include "audio_fixture.hpp"

#include <fstream>
#include <zip.h>

namespace audio_test {
namespace {

class BadInputTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        BankWriter good;
        good.timeline("Piece", 0.5, {}, {}).event("Play_Good", {{"play", "Piece"}});
        loadContent(good);
        log_.clear();
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    // A zip written by libzip itself, so entry names can be anything.
    void writeRawZip(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
        int code = 0;
        // Truncating replaces an archive of the same name, so Bad.pck can be written again for the
        // next case.
        zip_t* z = zip_open((folder_ / name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        for (const auto& [entry, text] : entries) {
            // With 0 as the last argument libzip does not take over or free the buffer, and the
            // data is read in zip_close, so the strings in entries must live until then.
            zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
            // Raw encoding stores the name's bytes as given, without converting them or guessing a
            // character set.
            ASSERT_GE(zip_file_add(z, entry.c_str(), s, ZIP_FL_ENC_RAW), 0) << entry;
        }
        ASSERT_EQ(zip_close(z), 0);
    }

    std::string readFile(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void expectOneErrorNaming(const std::string& file, const std::string& what) {
        // Stops here when the count is wrong, as the lines below read the first entry.
        ASSERT_EQ(log_.size(), 1u) << (log_.empty() ? "" : log_[0].text);
        EXPECT_EQ(log_[0].level, LogLevel::Error);
        EXPECT_NE(log_[0].text.find(file), std::string::npos) << log_[0].text;
        EXPECT_NE(log_[0].text.find(what), std::string::npos) << log_[0].text;
        // Comes last because posting could add to the log just checked.
        EXPECT_NE(engine_->postEvent("Play_Good", kObject), 0u) << "the engine goes on";
    }
};

TEST_F(BadInputTest, UnreadablePackagesAreRefusedWhole) {
    BankWriter bank;
    // The bank itself is well formed, so a refusal has to come from the package around it.
    bank.timeline("T", 1.0, {}, {}).event("Play_Bad", {{"play", "T"}});
    const std::string bankText = bank.text();
    writeRawZip("Valid.pck", {{"Bad.bnk", bankText}});
    const std::string valid = readFile("Valid.pck");
    struct Case {
        const char* name;
        // Called once in each pass of the loop below, while valid and bankText, which the lambdas
        // capture by reference, still exist.
        std::function<void()> make;
        const char* problem;
    };
    std::vector<Case> cases = {
        {"not an archive", [&] { writeFile("Bad.pck", "just some text, not a zip"); },
         "not a readable archive"},
        {"empty file", [&] { writeFile("Bad.pck", ""); }, "not a readable archive"},
        {"truncated", [&] { writeFile("Bad.pck", valid.substr(0, valid.size() / 2)); }, "archive"},
        {"parent path",
         [&] {
             writeRawZip("Bad.pck", {{"../Bad.bnk", bankText}});
         },
         "unsafe entry name"},
        {"absolute path",
         [&] {
             writeRawZip("Bad.pck", {{"/tmp/Bad.bnk", bankText}});
         },
         "unsafe entry name"},
        {"backslash",
         [&] {
             writeRawZip("Bad.pck", {{"media\\Bad.bnk", bankText}});
         },
         "unsafe entry name"},
        {"inner parent",
         [&] {
             writeRawZip("Bad.pck", {{"a/../../Bad.bnk", bankText}});
         },
         "unsafe entry name"},
        {"damaged entry",
         [&] {
             std::string damaged = valid;
             // A zip local header has 30 fixed bytes and the name Bad.bnk takes 7, so with no
             // extra field the data starts at offset 37 and offset 45 is its ninth byte. XOR with
             // a nonzero value is certain to change it.
             damaged[45] = static_cast<char>(damaged[45] ^ 0x5a); // inside the entry's data
             writeFile("Bad.pck", damaged);
         },
         "entry \"Bad.bnk\""},
        {"local header naming another entry",
         [&] {
             std::string renamed = valid;
             // The name follows the 30 fixed header bytes, so it becomes Xad.bnk there while the
             // central directory still says Bad.bnk.
             renamed[30] = 'X'; // the local header's copy of the name only
             writeFile("Bad.pck", renamed);
         },
         "has a local header unlike the directory's"},
    };
    // Read ahead on a worker thread or at the load itself, a package is refused alike.
    for (const bool ahead : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ahead ? ", read ahead" : ""));
            c.make();
            if (ahead) {
                Engine::readPackageAhead(folder_ / "Bad.pck");
            }
            // Cleared after reading ahead, so the one expected message has to come from
            // loadFilePackage itself.
            log_.clear();
            EXPECT_FALSE(engine_->loadFilePackage("Bad.pck"));
            expectOneErrorNaming("Bad.pck", c.problem);
            log_.clear();
            EXPECT_FALSE(engine_->loadBank("Bad.bnk")) << "nothing of the package was loaded";
        }
    }
}

TEST_F(BadInputTest, UnreadableBanksAreRefusedWhole) {
    struct Case {
        const char* name;
        // An owned string, since head plus a literal is a temporary that a bare pointer would
        // outlive.
        std::string text;
        const char* problem;
    };
    // Opens a valid bank object and ends after a comma; the cases that use it add the faulty part
    // and the closing brace.
    const std::string head = R"({"format":"ulo-bank","version":1,)";
    // Some faults show only in combination. R lists Q and Q lists R, which makes the cycle;
    // Play_Bad and play_bad clash because names are compared without regard to case; Play_Good
    // clashes with the bank loaded in SetUp. The id 99999999999 is above 4294967295, the largest
    // unsigned 32-bit value.
    std::vector<Case> cases = {
        {"bad JSON", R"({"format":"ulo-bank", "version": 1, "events": [)", "bad JSON"},
        {"not an object", "[1,2,3]", "not a bank"},
        {"other format", R"({"format":"something","version":1})", "not a bank"},
        {"other version", R"({"format":"ulo-bank","version":7})", "version"},
        {"unknown structure",
         head +
             R"("structures":[{"name":"S","type":"hologram"}],"events":[{"name":"Play_Bad","actions":[{"type":"play","target":"S"}]}]})",
         "unknown structure type"},
        {"missing structure",
         head + R"("events":[{"name":"Play_Bad","actions":[{"type":"play","target":"Nowhere"}]}]})",
         "missing structure \"Nowhere\""},
        {"missing child",
         head +
             R"("structures":[{"name":"R","type":"random","children":["Gone"]}],"events":[{"name":"Play_Bad","actions":[{"type":"play","target":"R"}]}]})",
         "missing structure \"Gone\""},
        {"cycle",
         head +
             R"("structures":[{"name":"R","type":"random","children":["Q"]},{"name":"Q","type":"random","children":["R"]}],"events":[]})",
         "contains itself"},
        {"unknown bus", head + R"("structures":[{"name":"S","type":"sound","media":"m.ogg","bus":"disco"}]})",
         "unknown bus"},
        {"wrong type", head + R"("structures":[{"name":"T","type":"timeline","length":"long"}]})",
         "expected a number"},
        {"negative time", head + R"("structures":[{"name":"T","type":"timeline","length":-3}]})",
         "must be between"},
        {"unknown action",
         head +
             R"("structures":[{"name":"T","type":"timeline"}],"events":[{"name":"Play_Bad","actions":[{"type":"explode","target":"T"}]}]})",
         "unknown action"},
        {"huge id",
         head +
             R"("structures":[{"name":"T","type":"timeline"}],"events":[{"id":99999999999,"actions":[]}]})",
         "whole number"},
        {"duplicate event",
         head +
             R"("structures":[{"name":"T","type":"timeline"}],"events":[{"name":"Play_Bad","actions":[]},{"name":"play_bad","actions":[]}]})",
         "used twice"},
        {"clashes with a loaded bank",
         head +
             R"("structures":[{"name":"T","type":"timeline"}],"events":[{"name":"Play_Good","actions":[]}]})",
         "already loaded from bank \"Test.bnk\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh package name each time: an unchanged package is not read again.
        std::string package = "Bad" + std::to_string(n++) + ".pck";
        writeRawZip(package, {{"Bad.bnk", c.text}});
        // The package is well formed and must load; the fault lies in the bank's text and shows in
        // loadBank.
        ASSERT_TRUE(engine_->loadFilePackage(package));
        log_.clear();
        EXPECT_FALSE(engine_->loadBank("Bad.bnk"));
        expectOneErrorNaming("Bad.bnk", c.problem);
        EXPECT_FALSE(engine_->isBankLoaded("Bad.bnk"));
        log_.clear();
        // Several cases define Play_Bad next to the fault, so an id of 0 shows that the intact
        // parts were not kept either.
        EXPECT_EQ(engine_->postEvent("Play_Bad", kObject), 0u) << "nothing of the bank was loaded";
    }
}

TEST_F(BadInputTest, UnknownNamesAreLoggedOncePerName) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine_->postEvent("Play_Nothing", kObject), 0u);
        EXPECT_EQ(engine_->postEvent("", kObject), 0u);
        EXPECT_EQ(engine_->postEvent(EventId{12345}, kObject), 0u);
        engine_->setSwitch("No_Group", "x", kObject);
        engine_->setParameter("No_Parameter", 1.0f);
    }
    EXPECT_EQ(engine_->postEvent("Play_Something_Else", kObject), 0u);
    // Five calls repeated three times and one more make 16 calls, but each name or id is logged on
    // its first use alone, which leaves 6 messages.
    EXPECT_EQ(log_.size(), 6u);
    EXPECT_EQ(countLogContaining("\"Play_Nothing\""), 1u);
    EXPECT_EQ(countLogContaining("\"Play_Something_Else\""), 1u);
    EXPECT_EQ(countLogContaining("\"No_Group\""), 1u);
    EXPECT_EQ(countLogContaining("\"No_Parameter\""), 1u);
}

TEST_F(BadInputTest, MediaThatIsNotVorbisIsTreatedAsMissing) {
    BankWriter bank;
    // The marker at 0.25 s and the length of 0.5 s are set by the timeline, not by the sound, so
    // both callbacks are due within the one second run below.
    bank.sound("Noise", "fake.ogg", "effects")
        .timeline("T", 0.5, {{0.0, "Noise"}}, {{0.25, "m"}})
        .event("Play_Fake", {{"play", "T"}});
    std::vector<std::uint8_t> junk(500, 0x4f);
    // loadContent would write Test.pck again, the package SetUp has already loaded, so this one
    // gets names of its own.
    writePackage("Fake.pck", "Fake.bnk", bank, {{"fake.ogg", junk}});
    ASSERT_TRUE(engine_->loadFilePackage("Fake.pck"));
    ASSERT_TRUE(engine_->loadBank("Fake.bnk"));
    postRecorded("Play_Fake");
    run(1.0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"m", "<end>"}));
    // The missing sound is reported once, by its media name, although the event itself plays to
    // its end.
    EXPECT_EQ(countLogContaining("fake.ogg"), 1u);
}

} // namespace
} // namespace audio_test

// The guide must be understood: a sample of the built voice lines is transcribed by a speech
// recogniser (pocketsphinx with its packaged US English model) and compared word by word with
// the script. The packaged espeak-ng formant voice scored above 90 % here, the chosen voice about
// 16 %; the bound leaves room for the recogniser's moods, not for a mechanical voice.
#include "process.hpp"
#include "tools_fixture.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Upper bound on wrong words divided by script words over the whole sample: at most one in five.
constexpr double kMostWordErrors = 0.20;
const fs::path kModel = "/usr/share/pocketsphinx/model/en-us";

// Brings script and transcript to the same form, so that case and punctuation don't count as
// errors. An apostrophe stays inside its word, so "don't" is one word and not two.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (char raw : text + " ") {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // outside ASCII, hence the cast.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'') {
            word += c;
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

// Substitutions, insertions and deletions that turn `heard` into `said`.
std::size_t editDistance(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    // One row stands in for the whole table: after round i, row[j] is the distance between the
    // first i words said and the first j heard. For "feel the ground" heard as "feel ground" the
    // rows are 0 1 2, 1 0 1, 2 1 1 and 3 2 1, so the result is 1.
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= said.size(); ++i) {
        // Keeps the previous row's value at j - 1, which row[j - 1] no longer holds once it has
        // been overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t up = row[j];
            // In order: a said word that wasn't heard, a heard word that wasn't said, and a pair
            // of words that costs nothing when equal and 1 when not.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[heard.size()];
}

struct Line {
    fs::path package;
    std::string entry;
    std::string script;
};

std::string joined(const json& sentences) {
    std::string out;
    // A lone sentence is wrapped in an array so that both forms go through one loop. The space
    // after each sentence keeps its last word apart from the next one's first.
    for (const json& s : sentences.is_array() ? sentences : json::array({sentences})) {
        out += s.get<std::string>() + " ";
    }
    return out;
}

// Of every travel, the first line of guidance and the closing of every other step, and a check-in.
std::vector<Line> sample() {
    std::vector<Line> out;
    int t = 0;
    for (const tools_test::ExpectedPackage& p : tools_test::expectedPackages()) {
        // Only travels have a map scene, so timers are skipped and `t` counts travels alone. It
        // also picks the source file, so the catalogue must list travels in the order of their
        // numbers.
        if (p.mapScene.empty()) {
            continue;
        }
        ++t;
        std::ifstream in(fs::path(ULO_ASSETS_DIR) / "content" / "travels" /
                         ("travel_" + std::to_string(t) + ".json"));
        const json travel = json::parse(in);
        const std::string tt = (t < 10 ? "0" : "") + std::to_string(t);
        // Indexes from 0, so these are steps 1, 3, 5 and 7. Two lines each and one check-in make
        // nine lines per travel.
        for (int s : {0, 2, 4, 6}) {
            const json& step = travel.at("steps").at(static_cast<std::size_t>(s));
            // Step 1 is read from the first-half package and the later ones from the full one. For
            // travel 3 and s = 2 the key is media/v03_e03.
            const fs::path package = tools_test::bucketRoot() / p.id / p.audio[s == 0 ? 0 : 1].first;
            const std::string key = "media/v" + tt + "_e0" + std::to_string(s + 1);
            out.push_back({package, key + "_guide_1.ogg", joined(step.at("guidance").at(0))});
            out.push_back({package, key + "_closing.ogg", joined(step.at("closing"))});
        }
        const json& checkIn = travel.at("checkIns").at(0);
        // A check-in is either the sentences themselves or an object that holds them under
        // "silence".
        out.push_back({tools_test::bucketRoot() / p.id / p.audio[1].first, "media/v" + tt + "_checkin_01.ogg",
                       joined(checkIn.is_object() ? checkIn.at("silence") : checkIn)});
    }
    return out;
}

// What the recogniser hears in one line; errors go to `error`.
std::string transcribe(const Line& line, int n, std::string& error) {
    // The process id and line number keep the files of parallel transcriptions, and of parallel
    // test runs, apart.
    const std::string base =
        (fs::temp_directory_path() / ("ulo_asr_" + std::to_string(::getpid()) + "_" + std::to_string(n)))
            .string();
    {
        // The block closes the file, so all its bytes are written out before sox opens it.
        std::ofstream f(base + ".ogg", std::ios::binary | std::ios::trunc);
        f << tools_test::zipEntry(line.package, line.entry);
    }
    std::string heard;
    // The recording becomes 16 kHz, mono, 16 bit, the input the recogniser's model expects. If the
    // conversion fails the recogniser isn't started and the transcript stays empty.
    if (content_builder::runProgram(
            {"sox", base + ".ogg", "-r", "16000", "-c", "1", "-b", "16", base + ".wav"}, base + ".log",
            error)) {
        heard = content_builder::programOutput(
            {"pocketsphinx_continuous", "-infile", base + ".wav", "-hmm", (kModel / "en-us").string(), "-lm",
             (kModel / "en-us.lm.bin").string(), "-dict", (kModel / "cmudict-en-us.dict").string(), "-logfn",
             "/dev/null"},
            base + ".txt");
    }
    std::error_code ec;
    for (const char* ext : {".ogg", ".wav", ".log", ".txt"}) {
        // After a failed conversion some of these files may not exist; with the error code, remove
        // doesn't throw.
        fs::remove(base + ext, ec);
    }
    return heard;
}

} // namespace

TEST(VoiceIntelligibility, TheRecogniserUnderstandsTheGuide) {
    ASSERT_TRUE(fs::exists(kModel / "en-us.lm.bin")) << "pocketsphinx-en-us is needed (scripts/packages.txt)";
    const std::vector<Line> lines = sample();
    ASSERT_GE(lines.size(), 50u);
    // A few lines at a time: each transcription is one process.
    std::vector<std::pair<std::string, std::string>> heard(lines.size());
    for (std::size_t from = 0; from < lines.size(); from += 4) {
        std::vector<std::future<void>> batch;
        for (std::size_t i = from; i < std::min(lines.size(), from + 4); ++i) {
            // `i` is captured by value because the loop changes it while the thread runs. The
            // references stay valid since the batch is waited for below.
            batch.push_back(std::async(std::launch::async, [&lines, &heard, i] {
                heard[i].first = transcribe(lines[i], static_cast<int>(i), heard[i].second);
            }));
        }
        for (std::future<void>& f : batch) {
            // Waits for the thread and rethrows an exception it ended with.
            f.get();
        }
    }
    std::size_t errors = 0;
    std::size_t said = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [text, error] = heard[i];
        // A tool that failed stops the test here, so its empty transcript isn't counted as
        // misheard words.
        ASSERT_TRUE(error.empty()) << lines[i].entry << ": " << error;
        const std::vector<std::string> script = words(lines[i].script);
        const std::size_t e = editDistance(script, words(text));
        errors += e;
        said += script.size();
        // Only prints the line for a listener to check; the verdict rests on the total rate.
        if (static_cast<double>(e) > 0.5 * static_cast<double>(script.size())) {
            std::printf("hard to follow: %s\n  said:  %s\n  heard: %s\n", lines[i].entry.c_str(),
                        lines[i].script.c_str(), text.c_str());
        }
    }
    // Errors are summed before dividing, so long lines weigh more: 3 of 10 and 1 of 30 words make
    // 4 / 40 = 0.10, not the mean of the two rates.
    const double rate = static_cast<double>(errors) / static_cast<double>(said);
    std::printf("word error rate %.1f %% (%zu of %zu words, %zu lines)\n", 100.0 * rate, errors, said,
                lines.size());
    EXPECT_LE(rate, kMostWordErrors);
}

TEST(VoiceIntelligibility, WordErrorsAreCountedLikeTheRecogniserSpeaks) {
    EXPECT_EQ(words("Breathe in... and out, slowly."),
              (std::vector<std::string>{"breathe", "in", "and", "out", "slowly"}));
    EXPECT_EQ(editDistance(words("feel the ground"), words("feel the ground")), 0u);
    EXPECT_EQ(editDistance(words("feel the ground"), words("feel ground")), 1u);
    // "feel" to "field" and "ground" to "round" are replaced and "of" is added: three edits.
    EXPECT_EQ(editDistance(words("feel the ground"), words("field of the round")), 3u);
    EXPECT_EQ(editDistance(words("feel"), words("")), 1u);
}

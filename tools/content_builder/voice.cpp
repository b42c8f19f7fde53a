/*
 * Turns the guide's lines into mono samples by running festival or flite, with sox for conversion
 * and effects. render() splits the lines into sentences and pauses, gets each sentence from the
 * cache or the engine, joins them and applies the effects to the whole. pace() measures the cached
 * sentences, so the same lines must have been rendered before with the same settings. check()
 * speaks two probe sentences to prove that the configured voice and its settings take effect.
 * Failures come back as false with an error text.
 */
#include "voice.hpp"

#include "hash_hex.hpp"
#include "process.hpp"

#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bumped whenever the sentence rendering below changes, so old cached sentences are not reused.
constexpr const char* kSentenceVersion = "sentence-1";

// Two sentences of the kind the guide speaks, for the build check.
const std::vector<std::string> kProbe = {
    "Let your breath find its own slow rhythm, and feel the ground holding you.",
    "There is nothing to do now but rest here, and listen to the quiet around you."};

// Numbers the scratch files of check(), so that checks running at the same time in one process do
// not share names.
std::atomic<unsigned> gSerial{0};

// Fixed at three decimals, so 0.9 is "0.900". The text goes into both the engine's options and the
// cache key, so another format would orphan the cached sentences.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// A text or a path inside a Scheme string: festival reads the script, so nothing in a text can end
// the string early.
std::string schemeString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out + "\"";
}

// The name is written without quotes into the script as (voice_NAME), so anything but letters,
// digits and _ could change what the script does.
bool validVoiceName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_') {
            return false;
        }
    }
    return true;
}

// How one probe or sentence is said: the settings that make a voice's variant.
struct Variant {
    // These defaults mean "as the voice has it": rate 1, no shift, and a negative postfilter for
    // none given. engineParams writes no option for them.
    double rate = 1.0;
    double halfTones = 0.0;
    double postfilter = -1.0;
};

// One text, the wave file it is said into, and the settings to say it with.
struct Saying {
    std::string text;
    std::string wav;
    Variant variant;
};

// The HTS engine's options for a variant; each only when it departs from the voice's own.
std::string engineParams(const Variant& v) {
    // A rate of 0.9 alone gives (list (list "-r" 0.900)); a plain variant gives the empty (list).
    std::string p = "(list";
    if (v.rate != 1.0) {
        p += " (list \"-r\" " + number(v.rate) + ")";
    }
    if (v.halfTones != 0.0) {
        p += " (list \"-fm\" " + number(v.halfTones) + ")";
    }
    if (v.postfilter >= 0.0) {
        p += " (list \"-b\" " + number(v.postfilter) + ")";
    }
    return p + ")";
}

// A festival script that selects the voice (or keeps festival's default when `voice` is empty),
// says each text into its file, and prints the voice festival then reports.
std::string festivalScript(const std::string& voice, const std::vector<Saying>& sayings) {
    std::ostringstream s;
    // Selecting the voice comes first, so that the parameters saved next are the ones in force for
    // that voice.
    if (!voice.empty()) {
        s << "(voice_" << voice << ")\n";
    }
    // Each sentence appends its options to this saved list, not to the current one; otherwise the
    // options of one saying would carry over into the next.
    s << "(set! ulo_base_params hts_engine_params)\n";
    for (const Saying& say : sayings) {
        s << "(set! hts_engine_params (append ulo_base_params " << engineParams(say.variant) << "))\n"
          << "(utt.save.wave (utt.synth (Utterance Text " << schemeString(say.text) << ")) "
          << schemeString(say.wav) << " 'riff)\n";
    }
    // runFestival looks for this "voice=" line in the output, so the two must change together.
    s << "(format t \"voice=%s\\n\" current-voice)\n";
    return s.str();
}

bool runFestival(const std::string& script, const fs::path& base, std::string& reported, std::string& error) {
    const fs::path file = base.string() + ".scm";
    {
        // The inner block closes the stream, so the script is complete on disk before festival
        // opens it.
        std::ofstream out(file, std::ios::trunc);
        out << script;
        if (!out) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    const fs::path log = base.string() + ".festival.txt";
    if (!runProgram({"festival", "-b", file.string()}, log, error)) {
        // The script and the log are left in place on failure, and the message names the log to
        // read.
        error = "festival: " + error + " (see " + log.string() + ")";
        return false;
    }
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voice=", 0) == 0) {
            // The last such line wins. Without one, `reported` keeps the caller's value, which in
            // check() is empty and so does not match the configured voice.
            reported = line.substr(6);
        }
    }
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(log, ec);
    return true;
}

// flite says nothing of the voice it used (an unknown name falls back to its default), so the voice
// it reports is the configured one only when its own list names it.
bool runFlite(const std::string& voice, const std::vector<Saying>& sayings, const fs::path& base,
              std::string& reported, std::string& error) {
    const fs::path log = base.string() + ".flite.txt";
    // One run of flite per sentence, unlike festival, which says them all from one script.
    for (const Saying& say : sayings) {
        std::vector<std::string> cmd = {"flite"};
        if (!voice.empty()) {
            cmd.insert(cmd.end(), {"-voice", voice});
        }
        // flite takes a stretch of the duration, the inverse of a rate: 0.8 becomes 1.250. Pitch
        // and postfilter are not passed on, which is why parseVoiceSettings refuses them for this
        // engine.
        cmd.insert(cmd.end(), {"--setf", "duration_stretch=" + number(1.0 / say.variant.rate), "-t", say.text,
                               "-o", say.wav});
        if (!runProgram(cmd, log, error)) {
            error = "flite: " + error;
            return false;
        }
    }
    // Stays "kal" unless the configured name is found in the list, so an unknown voice shows up in
    // check() as a mismatch.
    reported = "kal";
    if (!voice.empty()) {
        const std::string list = programOutput({"flite", "-lv"}, log);
        // The names follow the first colon of the listing; without a colon the whole output is
        // searched.
        std::istringstream names(list.substr(list.find(':') == std::string::npos ? 0 : list.find(':') + 1));
        std::string name;
        while (names >> name) {
            reported = name == voice ? voice : reported;
        }
    }
    std::error_code ec;
    fs::remove(log, ec);
    return true;
}

// An empty `voice` means the engine's default, which check() uses for comparison. Any engine name
// other than "flite" leads to festival.
bool synthesize(const std::string& engine, const std::string& voice, const std::vector<Saying>& sayings,
                const fs::path& base, std::string& reported, std::string& error) {
    if (engine == "flite") {
        return runFlite(voice, sayings, base, reported, error);
    }
    return runFestival(festivalScript(voice, sayings), base, reported, error);
}

// Festival's wave at 48 kHz, mono, float.
bool readWave(const fs::path& wav, Samples& out, std::string& error) {
    // The samples pass through a headerless file of 32-bit floats that readRawFloat can load. -R
    // keeps sox's random numbers the same from run to run, so one wave always gives the same
    // samples.
    const fs::path raw = wav.string() + ".f32";
    if (!runProgram({"sox", "-R", wav.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-r",
                     std::to_string(kRate), "-c", "1", raw.string()},
                    wav.string() + ".log", error) ||
        !readRawFloat(raw, 1, out, error)) {
        return false;
    }
    std::error_code ec;
    fs::remove(raw, ec);
    fs::remove(wav.string() + ".log", ec);
    return true;
}

// Cuts the silence festival leaves around a sentence, keeping a breath of room before the first
// sound and the decay after the last, so the pauses between sentences are the ones asked for.
void trimSilence(Samples& s) {
    float peak = 0.0f;
    for (float v : s.data) {
        peak = std::max(peak, std::fabs(v));
    }
    // The floor of 0.0005 takes over for quiet waves: a peak of 0.5 gives 0.0015, while a peak of
    // 0.1 would give 0.0003 and gets 0.0005.
    const float threshold = std::max(peak * 0.003f, 0.0005f); // -50 dB under the peak
    std::size_t first = 0;
    std::size_t last = s.data.size();
    while (first < s.data.size() && std::fabs(s.data[first]) < threshold) {
        ++first;
    }
    // Stopping at `first` keeps the range from turning inside out. When nothing reaches the
    // threshold both ends sit at the end of the data, and at most the last 30 ms remain.
    while (last > first && std::fabs(s.data[last - 1]) < threshold) {
        --last;
    }
    // At 48 kHz this is 1440 samples kept before the first sound and 7200 after the last, both
    // limited to what the wave has.
    const std::size_t head = kRate * 30 / 1000;
    const std::size_t tail = kRate * 150 / 1000;
    first = first > head ? first - head : 0;
    last = std::min(s.data.size(), last + tail);
    s.data = std::vector<float>(s.data.begin() + static_cast<std::ptrdiff_t>(first),
                                s.data.begin() + static_cast<std::ptrdiff_t>(last));
}

// Compares whole files. Two files that cannot be read count as equal, which check() takes as a
// failure, not as proof of a difference.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::stringstream sa;
    std::stringstream sb;
    sa << fa.rdbuf();
    sb << fb.rdbuf();
    return sa.str() == sb.str();
}

// The silence is trimmed before measuring, because it would otherwise blur the ratio check() draws
// from two lengths. Gives -1 with the error set when the wave cannot be read.
double waveSeconds(const fs::path& wav, std::string& error) {
    Samples s;
    if (!readWave(wav, s, error)) {
        return -1.0;
    }
    trimSilence(s);
    return s.seconds();
}

void splitSentences(const std::string& item, std::vector<std::string>& out) {
    // A sentence ends at . ! or ? followed by a space and a capital letter.
    static const std::regex end(R"(([.!?])\s+(?=[A-Z"]))");
    std::size_t from = 0;
    for (auto it = std::sregex_iterator(item.begin(), item.end(), end); it != std::sregex_iterator(); ++it) {
        // The match starts at the stop mark, so one more character keeps the mark with its
        // sentence, and the spaces after it are dropped. In "Rest. Breathe in." the match is at 4
        // with length 2: the first sentence is the characters 0 to 4, the next starts at 6. "3.5"
        // is not split.
        const std::size_t to = static_cast<std::size_t>(it->position(0)) + 1;
        out.push_back(item.substr(from, to - from));
        from = static_cast<std::size_t>(it->position(0) + it->length(0));
    }
    // What follows the last split, or the whole item when there was none, needs no closing mark.
    if (from < item.size()) {
        out.push_back(item.substr(from));
    }
}

// Removes spaces and tabs only; a text of nothing else becomes empty.
std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    const std::size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A part with an empty text is a pause. One before any speech is dropped, and neighbours merge
// into the longer, not the sum: "[4 s]" followed by the usual 0.8 s between items stays 4 s. Once
// asked for, a merged pause stays marked as asked.
void addPause(std::vector<SpokenPart>& out, double seconds, bool asked = false) {
    if (out.empty()) {
        return;
    }
    if (out.back().text.empty()) {
        out.back().pause = std::max(out.back().pause, seconds);
        out.back().asked = out.back().asked || asked;
    } else {
        out.push_back({"", seconds, asked});
    }
}

} // namespace

// The words-a-minute bounds are left out, as they judge the speech without changing it.
std::string VoiceSettings::describe() const {
    std::ostringstream d;
    d << engine << ' ' << voice << " r=" << number(rate) << " fm=" << number(halfTones)
      << " b=" << number(postfilter) << " pause=" << pauseMs << '/' << sentencePauseMs << '/' << breathPauseMs
      << " level=" << levelDb;
    for (const std::string& e : effects) {
        d << ' ' << e;
    }
    return d.str();
}

// Pauses, level and word bounds missing from the JSON keep the values `out` came in with, while
// engine, rate, pitch and postfilter go back to fixed defaults. After false `out` may be partly
// filled.
bool parseVoiceSettings(const json& j, VoiceSettings& out, std::string& error) {
    try {
        if (!j.is_object() || !j.contains("voice") || !j.at("voice").is_string()) {
            error = "\"voice\" names the voice";
            return false;
        }
        out.engine = j.value("engine", std::string("festival"));
        if (out.engine != "festival" && out.engine != "flite") {
            error = "\"engine\" is \"festival\" or \"flite\"";
            return false;
        }
        out.voice = j.at("voice").get<std::string>();
        if (!validVoiceName(out.voice)) {
            error = "\"voice\": \"" + out.voice + "\" is not a voice name (letters, digits, _)";
            return false;
        }
        out.rate = j.value("rate", 1.0);
        out.halfTones = j.value("halfTones", 0.0);
        out.postfilter = j.value("postfilter", -1.0);
        out.pauseMs = j.value("pauseMs", out.pauseMs);
        out.sentencePauseMs = j.value("sentencePauseMs", out.sentencePauseMs);
        out.breathPauseMs = j.value("breathPauseMs", out.breathPauseMs);
        out.levelDb = j.value("level", out.levelDb);
        if (j.contains("wordsPerMinute")) {
            const auto wpm = j.at("wordsPerMinute").get<std::vector<double>>();
            // Equal bounds are allowed. Without this member the bounds stay as they were, and
            // pace() skips its check while the upper one is 0.
            if (wpm.size() != 2 || wpm[0] <= 0.0 || wpm[1] < wpm[0]) {
                error = "\"wordsPerMinute\" is [slowest, fastest]";
                return false;
            }
            out.minWordsPerMinute = wpm[0];
            out.maxWordsPerMinute = wpm[1];
        }
        if (j.contains("sox")) {
            out.effects = j.at("sox").get<std::vector<std::string>>();
        }
        // runFlite passes only the rate on, so these would otherwise be ignored without a word.
        if (out.engine == "flite" && (out.halfTones != 0.0 || out.postfilter >= 0.0)) {
            error = "\"halfTones\" and \"postfilter\" are for festival's HTS voices";
            return false;
        }
        // The lower limit also keeps the inverse used for flite's stretch finite: 0.5 means twice
        // as long.
        if (out.rate < 0.5 || out.rate > 2.0) {
            error = "\"rate\" is between 0.5 and 2";
            return false;
        }
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::string voiceEngineVersion(const VoiceSettings& settings, const fs::path& scratch) {
    const std::string engine = settings.engine == "flite" ? "flite" : "festival";
    std::istringstream text(programOutput({engine, "--version"}, scratch));
    std::string first;
    std::string line;
    while (std::getline(text, line)) {
        // Engines may print other lines first, so the first line that looks like a version is
        // taken.
        if (line.find("version") != std::string::npos || line.find("2.") != std::string::npos) {
            return trim(line);
        }
        // The fallback is the first line that is not empty.
        first = first.empty() ? line : first;
    }
    return trim(first);
}

// Apostrophes and bytes from 0x80 up count as letters, so "don't" and "café" are one word each,
// while "slow-moving" is two. A result of 0 is how spokenParts recognizes a piece with nothing to
// say.
int countWords(const std::string& text) {
    int words = 0;
    bool inWord = false;
    for (unsigned char c : text) {
        const bool letter = std::isalnum(c) || c == '\'' || c >= 0x80;
        words += letter && !inWord ? 1 : 0;
        inWord = letter;
    }
    return words;
}

// For "Breathe in... and out.", "[4 s]", "Rest." the parts are "Breathe in", a breath, "and out.",
// 4 s and "Rest.", provided the configured pauses are shorter than 4 s. Texts and pauses come in
// the order they are heard, never two pauses in a row and none at the start.
bool spokenParts(const std::vector<std::string>& items, const VoiceSettings& settings,
                 std::vector<SpokenPart>& out, std::string& error) {
    // Accepts "[4 s]" and "[2.5s]". A bracket in any other form falls through to the error below,
    // so it is never read aloud.
    static const std::regex silence(R"(\[\s*(\d+(\.\d+)?)\s*s\s*\])");
    out.clear();
    for (const std::string& raw : items) {
        const std::string item = trim(raw);
        std::smatch m;
        if (std::regex_match(item, m, silence)) {
            addPause(out, std::stod(m[1].str()), true);
            continue;
        }
        if (item.find('[') != std::string::npos || item.find(']') != std::string::npos) {
            error = "\"" + item + "\": a silence is an item of its own, like \"[4 s]\"";
            return false;
        }
        // The sentence pause is added on top before the first sentence, and addPause keeps the
        // longer of the two, so an item boundary is never shorter than a sentence boundary.
        addPause(out, settings.pauseMs / 1000.0);
        // "..." is a breath: the words before it, a longer silence, the words after.
        std::size_t from = 0;
        while (from < item.size()) {
            const std::size_t dots = item.find("...", from);
            const std::string piece = trim(item.substr(from, dots == std::string::npos ? dots : dots - from));
            std::vector<std::string> sentences;
            splitSentences(piece, sentences);
            for (const std::string& s : sentences) {
                // Pieces of bare punctuation are dropped, along with the pause that would have
                // gone before them.
                if (countWords(s) > 0) {
                    addPause(out, settings.sentencePauseMs / 1000.0);
                    out.push_back({trim(s), 0.0});
                }
            }
            if (dots == std::string::npos) {
                break;
            }
            // Marked as asked, like a bracketed silence, so pace() does not count it as slow
            // speech. After "..." at the end of an item the loop ends and the breath stays.
            addPause(out, settings.breathPauseMs / 1000.0, true);
            from = dots + 3;
        }
    }
    bool speaks = false;
    for (const SpokenPart& p : out) {
        speaks = speaks || !p.text.empty();
    }
    if (!speaks) {
        error = "nothing to say";
        return false;
    }
    return true;
}

// Errors from making the folders are not reported here; they surface when a later write into them
// fails.
VoiceRenderer::VoiceRenderer(fs::path workDir, VoiceSettings settings, std::string versions)
    : work_(std::move(workDir)), settings_(std::move(settings)), versions_(std::move(versions)) {
    std::error_code ec;
    fs::create_directories(work_ / "voice", ec);
    fs::create_directories(work_ / "tmp", ec);
}

// The key holds what shapes a single sentence: engine versions, voice, settings and text. Pauses
// and effects are left out because render() applies them afterwards, so changing them reuses the
// cached sentences. A new setting that alters synthesis has to be added here, or old waves would
// be served for it.
fs::path VoiceRenderer::cached(const std::string& text) const {
    std::ostringstream d;
    d << kSentenceVersion << '\n'
      << versions_ << '\n'
      << settings_.engine << ' ' << settings_.voice << ' ' << number(settings_.rate) << ' '
      << number(settings_.halfTones) << ' ' << number(settings_.postfilter) << '\n'
      << text;
    return work_ / "voice" / (hashHex(d.str()) + ".f32");
}

// `out` gets one entry per text, in the same order. `tmp` is a prefix for scratch names, so jobs
// running at the same time need different ones.
bool VoiceRenderer::sentences(const std::vector<std::string>& texts, const fs::path& tmp,
                              std::vector<Samples>& out, std::string& error) const {
    out.assign(texts.size(), Samples{});
    std::vector<Saying> sayings;
    std::vector<std::size_t> missing;
    const Variant configured{settings_.rate, settings_.halfTones, settings_.postfilter};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only uncached texts go to the engine, together in one call. A new text that occurs twice
        // is said twice under different names, and the second result simply replaces the first.
        if (!fs::exists(cached(texts[i]))) {
            missing.push_back(i);
            sayings.push_back({texts[i], tmp.string() + ".s" + std::to_string(i) + ".wav", configured});
        }
    }
    if (!missing.empty()) {
        std::string reported;
        if (!synthesize(settings_.engine, settings_.voice, sayings, tmp, reported, error)) {
            return false;
        }
        for (std::size_t k = 0; k < missing.size(); ++k) {
            Samples s;
            if (!readWave(sayings[k].wav, s, error)) {
                return false;
            }
            // Trimming comes before caching, because pace() takes the length of a sentence from
            // the cached file.
            trimSilence(s);
            // The samples are written under a scratch name and then renamed, so a reader of the
            // cache does not meet a half-written file. A rename cannot cross file systems, so
            // `tmp` must be on the same one as the cache.
            const fs::path part = tmp.string() + ".s" + std::to_string(missing[k]) + ".f32";
            std::error_code ec;
            if (!writeRawFloat(part, s, error)) {
                return false;
            }
            fs::rename(part, cached(texts[missing[k]]), ec); // the same bytes if another job won
            fs::remove(sayings[k].wav, ec);
            if (ec) {
                error = "cannot keep a rendered sentence: " + ec.message();
                return false;
            }
        }
    }
    // New sentences are read back from the cache just like old ones, so a first run and a repeated
    // run return the same samples.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!readRawFloat(cached(texts[i]), 1, out[i], error)) {
            return false;
        }
    }
    return true;
}

bool VoiceRenderer::render(const std::vector<std::string>& items, const fs::path& tmp, Samples& out,
                           std::string& error) const {
    std::vector<SpokenPart> parts;
    if (!spokenParts(items, settings_, parts, error)) {
        return false;
    }
    // The texts keep the order of the parts, which lets `next` below pair each spoken part with
    // its samples.
    std::vector<std::string> texts;
    for (const SpokenPart& p : parts) {
        if (!p.text.empty()) {
            texts.push_back(p.text);
        }
    }
    std::vector<Samples> spoken;
    if (!sentences(texts, tmp, spoken, error)) {
        return false;
    }
    Samples joined;
    joined.channels = 1;
    std::size_t next = 0;
    for (const SpokenPart& p : parts) {
        if (p.text.empty()) {
            // Silence is added as zeros: 0.8 s at 48 kHz is 38400 samples.
            joined.data.resize(joined.data.size() + static_cast<std::size_t>(std::llround(p.pause * kRate)),
                               0.0f);
        } else {
            const Samples& s = spoken[next++];
            joined.data.insert(joined.data.end(), s.data.begin(), s.data.end());
        }
    }
    // Without effects the joined samples are the result, and sox is not started.
    if (settings_.effects.empty()) {
        out = std::move(joined);
        return true;
    }
    const std::string in = tmp.string() + ".joined.f32";
    const std::string processed = tmp.string() + ".room.f32";
    if (!writeRawFloat(in, joined, error)) {
        return false;
    }
    // Raw files carry no header, so the format has to be spelled out twice, before the input and
    // before the output.
    const std::vector<std::string> raw = {
        "-t", "raw", "-e", "floating-point", "-b", "32", "-r", std::to_string(kRate), "-c", "1"};
    std::vector<std::string> cmd = {"sox", "-R"};
    cmd.insert(cmd.end(), raw.begin(), raw.end());
    cmd.push_back(in);
    cmd.insert(cmd.end(), raw.begin(), raw.end());
    cmd.push_back(processed);
    // sox expects effects after the output file. Each entry is passed as one argument, so an
    // effect and its values are separate entries. They work on the whole line, so a reverb can
    // ring on into the pauses.
    cmd.insert(cmd.end(), settings_.effects.begin(), settings_.effects.end());
    if (!runProgram(cmd, tmp.string() + ".log", error) || !readRawFloat(processed, 1, out, error)) {
        return false;
    }
    std::error_code ec;
    fs::remove(in, ec);
    fs::remove(processed, ec);
    fs::remove(tmp.string() + ".log", ec);
    return true;
}

// Goes from the name to the sound: the engine must report the configured voice, the voice must
// differ from the default, and then each setting that departs from neutral must change the result.
bool VoiceRenderer::check(std::string& summary, std::string& error) const {
    const VoiceSettings& v = settings_;
    const std::string engine = v.engine == "flite" ? "flite" : "festival";
    const fs::path base = work_ / "tmp" / ("voice-check-" + std::to_string(gSerial++));
    // Each probe sentence plain (the voice's own settings) and as configured; then each variant alone.
    std::vector<Saying> sayings;
    // Only queues the sentence and returns its path; the file exists after synthesize() has run.
    auto say = [&](const std::string& text, const std::string& name, Variant variant) {
        sayings.push_back({text, base.string() + "." + name + ".wav", variant});
        return fs::path(sayings.back().wav);
    };
    std::vector<fs::path> plain;
    std::vector<fs::path> configured;
    for (std::size_t i = 0; i < kProbe.size(); ++i) {
        plain.push_back(say(kProbe[i], "plain" + std::to_string(i), Variant{}));
        configured.push_back(
            say(kProbe[i], "configured" + std::to_string(i), Variant{v.rate, v.halfTones, v.postfilter}));
    }
    // Pitch and postfilter are each tried alone against the plain probe, since in the configured
    // mix one setting could hide that another does nothing. A neutral setting makes its probe
    // equal to the plain one, and its test below is skipped.
    const fs::path pitch = say(kProbe[0], "pitch", Variant{1.0, v.halfTones, -1.0});
    const fs::path postfilter = say(kProbe[0], "postfilter", Variant{1.0, 0.0, v.postfilter});
    std::string reported;
    if (!synthesize(engine, v.voice, sayings, base, reported, error)) {
        error = "the voice \"" + v.voice + "\" cannot be used: " + error;
        return false;
    }
    if (reported != v.voice) {
        error = engine + " speaks with \"" + reported + "\", not the configured voice \"" + v.voice +
                "\" (is its Debian package installed?)";
        return false;
    }
    std::string defaultVoice;
    const fs::path fallback = base.string() + ".default.wav";
    // The ".d" keeps this run's script and log apart from those of the first run.
    if (!synthesize(engine, "", {{kProbe[0], fallback.string(), Variant{}}}, base.string() + ".d",
                    defaultVoice, error)) {
        return false;
    }
    // When the default is the configured voice itself, equal bytes are expected, so only differing
    // names are compared.
    if (defaultVoice != v.voice && sameBytes(fallback, plain[0])) {
        error = "the configured voice \"" + v.voice + "\" sounds like " + engine + "'s default \"" +
                defaultVoice + "\"";
        return false;
    }
    double plainSeconds = 0.0;
    double configuredSeconds = 0.0;
    for (std::size_t i = 0; i < kProbe.size(); ++i) {
        plainSeconds += waveSeconds(plain[i], error);
        configuredSeconds += waveSeconds(configured[i], error);
    }
    if (plainSeconds <= 0.0 || configuredSeconds <= 0.0) {
        error = "the voice check rendered no speech: " + error;
        return false;
    }
    // A rate of 0.8 should make speech 1.25 times as long, so the product with the rate should be
    // 1. The 0.15 of tolerance accepts 1.0625 to 1.4375 times here, and a rate without effect, at
    // 1.0 times, is refused.
    const double stretch = configuredSeconds / plainSeconds;
    if (v.rate != 1.0 && std::fabs(stretch * v.rate - 1.0) > 0.15) {
        error = "the rate " + number(v.rate) + " does not take effect: speech is " + number(stretch) +
                " times as long, not " + number(1.0 / v.rate);
        return false;
    }
    // Any difference in the bytes is enough; the size of the shift is not measured.
    if (v.halfTones != 0.0 && sameBytes(pitch, plain[0])) {
        error = "the pitch shift of " + number(v.halfTones) + " half tones does not take effect";
        return false;
    }
    if (v.postfilter >= 0.0 && sameBytes(postfilter, plain[0])) {
        error = "the postfilter " + number(v.postfilter) + " does not take effect";
        return false;
    }
    int words = 0;
    for (const std::string& s : kProbe) {
        words += countWords(s);
    }
    // The two probes have 30 words, so 12 seconds of configured speech would give 150 words a
    // minute.
    const double wpm = words * 60.0 / configuredSeconds;
    // Reached only when the tests above pass; after a failure the probe waves stay on disk and can
    // be listened to.
    for (const Saying& s : sayings) {
        std::error_code ec;
        fs::remove(s.wav, ec);
    }
    std::error_code ec;
    fs::remove(fallback, ec);
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "voice %s of %s (its default: %s), probe %.0f words a minute, %.2f times the plain length",
                  v.voice.c_str(), engine.c_str(), defaultVoice.c_str(), wpm, stretch);
    summary = buf;
    return true;
}

// Keeps two sums: `articulation` is the sentences alone, `speech` adds the ordinary pauses between
// them. Silences the lines ask for count in neither.
bool VoiceRenderer::pace(const std::vector<std::vector<std::string>>& lines, VoicePace& out,
                         std::string& error) const {
    out = VoicePace{};
    double speech = 0.0;
    double articulation = 0.0;
    for (const std::vector<std::string>& line : lines) {
        std::vector<SpokenPart> parts;
        if (!spokenParts(line, settings_, parts, error)) {
            return false;
        }
        for (const SpokenPart& p : parts) {
            if (!p.text.empty()) {
                std::error_code ec;
                // The length comes from the file size without loading it: mono floats of 4 bytes
                // at 48 kHz make 192000 bytes one second. A missing file means the line was not
                // rendered with these settings.
                const auto bytes = fs::file_size(cached(p.text), ec);
                if (ec) {
                    error = "\"" + p.text + "\" was not rendered";
                    return false;
                }
                const double seconds = static_cast<double>(bytes) / sizeof(float) / kRate;
                out.words += countWords(p.text);
                articulation += seconds;
                speech += seconds;
            } else if (!p.asked) {
                speech += p.pause;
            }
        }
    }
    // With no lines there is nothing to divide by, so the pace stays as reset above and the bounds
    // are not applied.
    if (articulation <= 0.0) {
        return true;
    }
    // 30 words in 10 s of sentences with 2 s of ordinary pauses give 150 for speech and 180 for
    // articulation.
    out.speechWpm = out.words * 60.0 / speech;
    out.articulationWpm = out.words * 60.0 / articulation;
    const VoiceSettings& v = settings_;
    // Judged on articulation, so changing the pause settings cannot push a voice out of its range.
    // `out` is already filled when this fails, so the caller can still show the figures.
    if (v.maxWordsPerMinute > 0.0 &&
        (out.articulationWpm < v.minWordsPerMinute || out.articulationWpm > v.maxWordsPerMinute)) {
        error = "the guide speaks " + number(out.articulationWpm) +
                " words a minute, outside the configured " + number(v.minWordsPerMinute) + " to " +
                number(v.maxWordsPerMinute) + " (rate " + number(v.rate) + ")";
        return false;
    }
    return true;
}

} // namespace content_builder

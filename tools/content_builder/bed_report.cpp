/*
 * Turns the measurements already stored with each looping medium into a Markdown report. One pass
 * over the media sorts each loop into a group by its name, widens that group's level range, tracks
 * the worst seam and the highest quality, and formats a table row. The rows wait in memory because
 * the summary lines, known only after the pass, come first in the file.
 */
#include "bed_report.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace content_builder {

namespace {

// The limits start inverted so that the first value sets both. They mean nothing while count is 0,
// which is why each summary line tests it first.
struct Spread {
    double low = 1e9;
    double high = -1e9;
    std::size_t count = 0;
    void add(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
        ++count;
    }
};

// Text beyond 255 characters is cut off. The format is not checked against the values here, so
// their types must match, such as %zu for a count.
std::string line(const char* format, auto... values) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

} // namespace

bool writeBedReport(const std::map<std::string, Medium>& media, const std::filesystem::path& dir,
                    std::string& error) {
    Spread music;
    Spread ambience;
    Spread cues;
    double worstRatio = 0.0;
    double bestQuality = 0.0;
    std::vector<std::string> rows;
    for (const auto& [entry, m] : media) {
        if (!m.loop) {
            continue;
        }
        // Without a slash, rfind gives npos and adding 1 wraps to 0, which keeps the whole name.
        // The "cue_" test comes first, so a cue with "music" in its name still counts as a cue.
        const std::string name = entry.substr(entry.rfind('/') + 1);
        (name.rfind("cue_", 0) == 0                ? cues
         : name.find("music") != std::string::npos ? music
                                                   : ambience)
            .add(m.aWeightedDb);
        // A jump of 0.02 against a largest step of 0.05 gives 0.40; above 1 the seam steps further
        // than anything inside the loop. A loop with no step at all reports 0 instead of dividing
        // by zero.
        const double ratio = m.seam.largestStep > 0.0 ? m.seam.jump / m.seam.largestStep : 0.0;
        worstRatio = std::max(worstRatio, ratio);
        bestQuality = std::max(bestQuality, m.quality);
        rows.push_back(line("| `%s` | %.1f | %.1f | %.1f | %.1f %% | %.5f | %.5f | %.2f | %.0f |",
                            name.c_str(), m.seconds, m.aWeightedDb, m.rmsDb, 100.0 * m.lowShare, m.seam.jump,
                            m.seam.largestStep, ratio, m.quality));
    }
    std::ofstream out(dir / "beds.md", std::ios::trunc);
    out << "# Beds\n\n";
    if (music.count > 0) {
        out << line("Music beds: %zu, A-weighted level %.1f to %.1f dBFS (spread %.1f dB)\n\n", music.count,
                    music.low, music.high, music.high - music.low);
    }
    if (ambience.count > 0) {
        out << line("Ambience beds: %zu, A-weighted level %.1f to %.1f dBFS (spread %.1f dB)\n\n",
                    ambience.count, ambience.low, ambience.high, ambience.high - ambience.low);
    }
    if (cues.count > 0) {
        out << line("Step cues (sparse events over the beds): %zu, A-weighted level %.1f to %.1f dBFS\n\n",
                    cues.count, cues.low, cues.high);
    }
    out << line(
        "Encoded seams: the largest jump is %.2f of the largest step inside its loop; highest quality "
        "needed %.0f\n\n",
        worstRatio, bestQuality);
    out << "| bed | seconds | dB(A) | dB RMS | below 100 Hz | seam jump | largest step | jump/step | quality "
           "|\n"
           "|---|---|---|---|---|---|---|---|---|\n";
    for (const std::string& r : rows) {
        out << r << '\n';
    }
    // A failed open leaves the stream failed through the writes above, so this one test covers it
    // too.
    if (!out) {
        error = "cannot write " + (dir / "beds.md").string();
        return false;
    }
    return true;
}

} // namespace content_builder

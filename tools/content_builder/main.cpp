// The content builder: turns assets/ into the built-in content (<out>/content) and the package
// bucket (<out>/bucket/<remote prefix>/<package id>/<file name>).
#include "art.hpp"
#include "audio_content.hpp"
#include "bed_report.hpp"
#include "bundles.hpp"
#include "engine/platform.hpp"
#include "job_pool.hpp"
#include "process.hpp"
#include "report.hpp"
#include "sources.hpp"
#include "voice.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void usage() {
    std::puts("usage: ulo_content_builder --assets DIR --out DIR [--jobs N]\n"
              "  writes DIR/content (built-in content), DIR/bucket (the 42 packages) and\n"
              "  DIR/content_build (cache, content-index.json, sizes.md)");
}

int fail(const std::string& message) {
    std::fprintf(stderr, "ulo_content_builder: %s\n", message.c_str());
    return 1;
}

// Text without a newline comes back whole, as find then gives npos and substr takes everything.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Copies only the pictures whose place is "content"; the full list still goes to writeBundles. An
// error from create_directories is not tested, and the copy into the missing directory is what
// gets reported.
bool copyPictures(const std::vector<content_builder::RenderedPicture>& pictures, const fs::path& root,
                  std::string& error) {
    const fs::path dir = root / "content" / "pictures";
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const content_builder::RenderedPicture& p : pictures) {
        if (p.job.place == "content") {
            fs::copy_file(p.png, dir / p.job.name, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                error = "cannot copy " + p.job.name + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Runs the build in a fixed order: sources, tool and voice checks, audio, art and bundles, report.
// Each stage uses what the ones before it filled in, and the first failure ends the run. Exit
// codes are 0 for success or --help, 1 for a failed stage and 2 for bad arguments.
int main(int argc, char** argv) {
    fs::path assets;
    fs::path out;
    // Jobs follow the cores this process may run on (taskset, a container's cpuset), not the
    // machine's. Each job spends much of its time waiting on its synthesiser and sox children and
    // on files, so three jobs a core keep the cores busy (two cores: 2 jobs 335 s, 6 jobs 200 s).
    unsigned jobs = 3 * engine::Platform::usableCores();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails the i + 1 test and ends up at the usage
        // text.
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--jobs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, so "--jobs x" and "--jobs 0" both mean one
            // job.
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }
    if (assets.empty() || out.empty()) {
        usage();
        return 2;
    }
    // Zip entry times are local times: the same zone everywhere gives the same bytes.
    setenv("TZ", "UTC", 1);
    const auto started = std::chrono::steady_clock::now();

    std::string error;
    content_builder::Sources sources;
    if (!content_builder::readSources(assets / "content", sources, error)) {
        return fail(error);
    }
    const fs::path work = out / "content_build" / "work";
    std::error_code ec;
    fs::create_directories(work, ec);
    // MediaRenderer puts this text into its cache keys, so a different synthesiser or sox renders
    // anew instead of reusing files the old one made.
    const std::string versions =
        content_builder::voiceEngineVersion(sources.voice, work / "probe.txt") + "\n" +
        firstLine(content_builder::programOutput({"sox", "--version"}, work / "probe.txt"));
    if (versions.size() < 4) {
        return fail("flite (or festival) and sox are needed (Debian packages flite, sox, libsox-fmt-all)");
    }
    // The configured voice must be the one heard: a voice or variant that does not take effect fails.
    std::string voiceSummary;
    if (!content_builder::VoiceRenderer(work, sources.voice, versions).check(voiceSummary, error)) {
        return fail(error);
    }
    std::printf("ulo_content_builder: %s\n", voiceSummary.c_str());

    // Audio: learn the media the banks need, render them in parallel, then assemble for real.
    content_builder::MediaLibrary library;
    std::vector<content_builder::AudioPackage> audio;
    try {
        // The result is dropped: this pass runs for the jobs it leaves in the library, which are
        // read just below. The packages come from the second pass, once the media exist.
        content_builder::assembleAudio(sources, library);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    const content_builder::MediaRenderer renderer(work, sources.voice, sources.quality, versions);
    // Copied into a vector so that each job has an index; rendered[i] belongs to mediaJobs[i] from
    // here on.
    std::vector<std::pair<std::string, content_builder::MediaJob>> mediaJobs(library.jobs().begin(),
                                                                             library.jobs().end());
    std::vector<content_builder::Medium> rendered(mediaJobs.size());
    std::vector<std::function<bool(std::string&)>> tasks;
    for (std::size_t i = 0; i < mediaJobs.size(); ++i) {
        tasks.emplace_back(
            [&, i](std::string& e) { return renderer.render(mediaJobs[i].second, rendered[i], e); });
    }
    if (!content_builder::runJobs(tasks, jobs, error)) {
        return fail(error);
    }
    // Only spoken jobs count towards the pace; sounds have no sentences.
    std::vector<std::vector<std::string>> lines;
    for (const auto& [entry, job] : mediaJobs) {
        if (job.voice) {
            lines.push_back(job.sentences);
        }
    }
    content_builder::VoicePace pace;
    if (!content_builder::VoiceRenderer(work, sources.voice, versions).pace(lines, pace, error)) {
        return fail(error);
    }
    std::printf("ulo_content_builder: %zu voice lines, %d words, %.0f words a minute (%.0f with the gaps "
                "between sentences)\n",
                lines.size(), pace.words, pace.articulationWpm, pace.speechWpm);
    std::map<std::string, content_builder::Medium> media;
    // Back from indexes to entry names, the key by which the report and the library receive the
    // media.
    for (std::size_t i = 0; i < mediaJobs.size(); ++i) {
        media[mediaJobs[i].first] = rendered[i];
    }
    // Must come before setRendered, which is handed the map by move.
    if (!content_builder::writeBedReport(media, out / "content_build", error)) {
        return fail(error);
    }
    library.setRendered(std::move(media));
    // The second pass, now with the rendered media in the library; its packages are the ones
    // written and reported.
    audio = content_builder::assembleAudio(sources, library);
    if (!content_builder::writeAudioPackages(audio, library, out, error)) {
        return fail(error);
    }

    // Art, then the bundles that carry it.
    std::vector<content_builder::PictureJob> pictureJobs;
    std::vector<content_builder::RenderedPicture> pictures;
    content_builder::ContrastFigures contrast;
    // The order matters, and || keeps it: readArt fills the jobs that renderArt needs, renderArt
    // fills the pictures that are copied and bundled, and both pass through `contrast` before
    // finish is called. The first false skips the rest and leaves its message in `error`.
    if (!content_builder::readArt(assets / "art", pictureJobs, contrast, error) ||
        !content_builder::renderArt(pictureJobs, work, jobs, pictures, contrast, error) ||
        !contrast.finish(out / "content_build", error) || !copyPictures(pictures, out, error) ||
        !content_builder::writeBundles(sources, pictures, assets / "scenes", out, error)) {
        return fail(error);
    }
    if (!content_builder::writeReport(sources, audio, out, error)) {
        return fail(error);
    }
    // A steady clock, so a change of the system time during a long build does not distort the
    // figure.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("ulo_content_builder: %zu media, %zu pictures, %zu audio packages in %.1f s (%u jobs)\n",
                mediaJobs.size(), pictures.size(), audio.size(), seconds, jobs);
    return 0;
}

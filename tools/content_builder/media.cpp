/*
 * Turns a media job, spoken sentences or a sound recipe, into an Ogg file cached under a hash of
 * all that goes into it. MediaRenderer::render looks for that file first; otherwise it makes
 * samples with renderVoice or renderSound, encodes them and, for a loop, checks the seam.
 * renderSound mixes its layers from renderLayer and scatterLayer, and short layers have a cache of
 * their own. New files are made in the tmp directory and renamed into place, which lets parallel
 * jobs share the caches.
 */
#include "media.hpp"

#include "loudness.hpp"
#include "process.hpp"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;

namespace {

// Two jobs may make the same file at once (two names for one sound, a layer two sounds share):
// each works under its own temporary name, and the last rename wins with the same bytes.
std::atomic<unsigned> gSerial{0};

// Bumped whenever the processing below changes, so old cache entries are not reused.
constexpr const char* kPipelineVersion = "media-6";

// Loops whose seam clicks once encoded are encoded again, a step better each time, up to this.
constexpr double kBestQuality = 10.0;

// Layer renders up to this many seconds are cached.
constexpr double kLongestCachedLayer = 45.0;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains the pattern is
    // not replaced again. `from` must not be empty, as an empty pattern would match for ever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Fixed decimals (12.5 becomes 12.500) keep equal lengths equal as text, which matters because the
// text becomes part of a layer's cache key. Encoder qualities are written with it too.
std::string formatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

// Raw files have no header, so sox must be told the format. These options describe whichever file
// name follows them: the input in encode, the output in renderLayer.
std::vector<std::string> rawArgs(int channels) {
    return {"-t", "raw", "-e", "floating-point", "-b", "32", "-r", "48000", "-c", std::to_string(channels)};
}

// Written under a temporary name and renamed, so a reader or a parallel job never sees half a file.
bool publish(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    // A rename replaces the target in one step only within one file system; the tmp, media and
    // layers directories all lie under work_ for that reason.
    fs::rename(from, to, ec);
    if (ec) {
        error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// This text stands for the recipe in the cache key. A new Recipe or Layer field that changes the
// sound must be written here too, or an altered recipe would find its old render.
std::string describeRecipe(const Recipe& r) {
    std::ostringstream d;
    d << "len=" << r.length << " xf=" << r.crossfade << " loop=" << r.loop << " ch=" << r.channels
      << " peak=" << r.byPeak << " level=" << r.levelDb << " aw=" << r.aWeighted << " hp=" << r.highpassHz;
    for (const Layer& l : r.layers) {
        d << " | gain=" << l.gainDb << " at=";
        for (double a : l.at) {
            d << a << ',';
        }
        const Scatter& sc = l.scatter;
        d << " every=" << sc.minGap << ',' << sc.maxGap << " var=" << sc.variants << " spread=" << sc.spreadDb
          << " pan=" << sc.panWidth << " seed=" << l.seed << " swell=";
        for (double a : l.swell) {
            d << a << ',';
        }
        for (const std::string& a : l.sox) {
            d << ' ' << a;
        }
    }
    return d.str();
}

} // namespace

MediaRenderer::MediaRenderer(fs::path workDir, VoiceSettings voice, double quality, std::string toolVersions)
    : work_(std::move(workDir)), voice_(std::move(voice)), quality_(quality),
      versions_(std::move(toolVersions)) {
    // Errors are ignored here; a directory that could not be made shows up when the first file is
    // written into it.
    std::error_code ec;
    fs::create_directories(work_ / "media", ec);
    fs::create_directories(work_ / "layers", ec);
    fs::create_directories(work_ / "tmp", ec);
}

// The entry's name is left out, so two entries with the same content share one file. The quality
// is the one encoding starts from, not the one a loop may end with.
std::string MediaRenderer::key(const MediaJob& job) const {
    std::ostringstream d;
    d << kPipelineVersion << '\n' << versions_ << "\nq=" << quality_ << '\n';
    if (job.voice) {
        d << "voice " << voice_.describe();
        for (const std::string& s : job.sentences) {
            d << '\n' << s;
        }
    } else {
        d << "sound " << describeRecipe(job.recipe);
    }
    return hashHex(d.str());
}

bool MediaRenderer::render(const MediaJob& job, Medium& out, std::string& error) const {
    const std::string k = key(job);
    const fs::path ogg = work_ / "media" / (k + ".ogg");
    const fs::path frames = work_ / "media" / (k + ".frames");
    // Both files are needed: the Ogg is the result, and the .frames file holds the figures that
    // would otherwise take a decode to recover. If its frame count cannot be read, the job is
    // rendered again.
    if (fs::exists(ogg) && fs::exists(frames)) {
        std::ifstream in(frames);
        std::size_t n = 0;
        if (in >> n) {
            out.file = ogg;
            out.seconds = static_cast<double>(n) / kRate;
            out.loop = !job.voice && job.recipe.loop;
            // These values must be read in the order in which the end of this function writes
            // them.
            if (out.loop) {
                in >> out.aWeightedDb >> out.rmsDb >> out.lowShare >> out.quality >> out.seam.frames >>
                    out.seam.jump >> out.seam.largestStep;
            }
            return true;
        }
    }
    const fs::path tmp = work_ / "tmp" / (k + "-" + std::to_string(gSerial++));
    Samples samples;
    bool ok =
        job.voice ? renderVoice(job, tmp, samples, error) : renderSound(job.recipe, tmp, samples, error);
    if (!ok) {
        error = job.entry + ": " + error;
        return false;
    }
    // encode reads this file from disk, so it must be written before the loop below; every quality
    // tried starts from the same samples.
    if (!writeRawFloat(fs::path(tmp.string() + ".f32"), samples, error)) {
        return false;
    }
    out.loop = !job.voice && job.recipe.loop;
    if (out.loop) {
        // Measured on the samples before encoding, so a higher quality does not change these
        // figures.
        out.aWeightedDb = aWeightedDb(samples, true);
        out.rmsDb = activeRmsDb(samples);
        out.lowShare = energyShareBelow(samples, 100.0);
    }
    // A sound that is no loop is encoded once. A loop starting at quality 6 would go on to 7, 8, 9
    // and 10 while it clicks, then fail, as 11 is past the limit.
    for (out.quality = quality_;; out.quality += 1.0) {
        if (!encode(samples, tmp, out.quality, error)) {
            error = job.entry + ": " + error;
            return false;
        }
        if (!out.loop) {
            break;
        }
        if (!checkEncodedLoop(tmp.string() + ".ogg", samples.channels, tmp, out.seam, error)) {
            error = job.entry + ": " + error;
            return false;
        }
        // Extra or lost frames would put a gap or a cut at the seam, which a better quality does
        // not address, so this fails at once.
        if (out.seam.frames != samples.frames()) {
            error = job.entry + ": decodes to " + std::to_string(out.seam.frames) + " frames, not " +
                    std::to_string(samples.frames());
            return false;
        }
        if (!out.seam.clicks()) {
            break;
        }
        if (out.quality + 1.0 > kBestQuality) {
            error = job.entry + ": the loop clicks at its seam even at quality " +
                    formatSeconds(out.quality) + " (jump " + std::to_string(out.seam.jump) +
                    ", largest step " + std::to_string(out.seam.largestStep) + ")";
            return false;
        }
    }
    {
        // The enclosing braces close the stream, so its contents are flushed before the file is
        // renamed.
        std::ofstream f(tmp.string() + ".frames", std::ios::trunc);
        f << samples.frames() << '\n';
        if (out.loop) {
            f << out.aWeightedDb << ' ' << out.rmsDb << ' ' << out.lowShare << ' ' << out.quality << ' '
              << out.seam.frames << ' ' << out.seam.jump << ' ' << out.seam.largestStep << '\n';
        }
    }
    // The Ogg goes first. A run stopped between the two renames leaves it without its .frames
    // file, which the cache test above treats as not rendered.
    if (!publish(tmp.string() + ".ogg", ogg, error) || !publish(tmp.string() + ".frames", frames, error)) {
        return false;
    }
    std::error_code ec;
    // Reached only on success; after a failure the samples and the log stay in the tmp directory.
    fs::remove(tmp.string() + ".f32", ec);
    fs::remove(tmp.string() + ".log", ec);
    out.file = ogg;
    out.seconds = samples.seconds();
    return true;
}

bool MediaRenderer::encode(const Samples& samples, const fs::path& tmp, double quality,
                           std::string& error) const {
    // -R is sox's repeatable mode: the same input and options give the same bytes, which the
    // shared cache relies on.
    std::vector<std::string> cmd = {"sox", "-R"};
    for (const std::string& a : rawArgs(samples.channels)) {
        cmd.push_back(a);
    }
    cmd.push_back(tmp.string() + ".f32");
    // For Ogg Vorbis, -C is the encoder quality, whose top value is 10.
    cmd.insert(cmd.end(), {"-C", formatSeconds(quality), tmp.string() + ".ogg"});
    return runProgram(cmd, tmp.string() + ".log", error);
}

bool MediaRenderer::renderVoice(const MediaJob& job, const fs::path& tmp, Samples& out,
                                std::string& error) const {
    if (!VoiceRenderer(work_, voice_, versions_).render(job.sentences, tmp, out, error)) {
        return false;
    }
    // With a target of -20 dB, speech at -26 dB and a peak of -8 dB, 6 dB is wanted but the next
    // line allows only -3 + 8 = 5 dB.
    double gain = voice_.levelDb - activeRmsDb(out);
    gain = std::min(gain, -3.0 - peakDb(out)); // speech peaks stay 3 dB clear of full scale
    applyGainDb(out, gain);
    return true;
}

bool MediaRenderer::renderLayer(const std::vector<std::string>& sox, double seconds, int channels,
                                Samples& out, std::string& error) const {
    std::vector<std::string> args;
    for (const std::string& a : sox) {
        // The length reaches the cache key only through {len}. A layer that does not mention it
        // has the same key in recipes of any length, and so is rendered once for all of them.
        args.push_back(replaceAll(a, "{len}", formatSeconds(seconds)));
    }
    std::ostringstream d;
    d << kPipelineVersion << ' ' << versions_ << " ch=" << channels;
    for (const std::string& a : args) {
        d << ' ' << a;
    }
    const std::string k = hashHex(d.str());
    // Short renders (events, bells) are kept for the sounds that share them; a bed layer of minutes
    // is tens of megabytes of raw samples and serves one bed, whose encoded result is kept instead.
    const bool keep = seconds <= kLongestCachedLayer ||
                      std::none_of(sox.begin(), sox.end(),
                                   [](const std::string& a) { return a.find("{len}") != std::string::npos; });
    const fs::path tmp = work_ / "tmp" / ("layer-" + k + "-" + std::to_string(gSerial++));
    // A 600 s layer with {len} is read straight from its temporary file and then deleted; a bell
    // strike without {len} in the same recipe is kept.
    const fs::path cached = keep ? work_ / "layers" / (k + ".f32") : fs::path(tmp.string() + ".f32");
    // Two jobs may both find the layer missing and both render it; each has its own temporary
    // file, so the later rename merely replaces equal content.
    if (!keep || !fs::exists(cached)) {
        // -n means no input file: the sound comes from the effects in `args`.
        std::vector<std::string> cmd = {"sox", "-R", "-n"};
        for (const std::string& a : rawArgs(channels)) {
            cmd.push_back(a);
        }
        cmd.push_back(tmp.string() + ".f32");
        cmd.insert(cmd.end(), args.begin(), args.end());
        if (!runProgram(cmd, tmp.string() + ".log", error) ||
            (keep && !publish(tmp.string() + ".f32", cached, error))) {
            return false;
        }
        std::error_code ec;
        fs::remove(tmp.string() + ".log", ec);
    }
    const bool ok = readRawFloat(cached, channels, out, error);
    if (!keep) {
        std::error_code ec;
        fs::remove(cached, ec);
    }
    return ok;
}

bool MediaRenderer::scatterLayer(const Layer& layer, const Recipe& recipe, Samples& out,
                                 std::string& error) const {
    // At least one slot, so a layer that asks for no variants still has index 0 to render.
    std::vector<Samples> variants(std::max<std::size_t>(1, layer.scatter.variants));
    std::vector<bool> ready(variants.size(), false);
    for (const PlacedEvent& e : scatterEvents(layer.scatter, recipe.length, layer.seed)) {
        // A variant is rendered when an event first calls for it and then reused, so variants no
        // event picks cost nothing.
        if (!ready[e.variant]) {
            if (!renderLayer(variantArgs(layer.sox, e.variant, layer.seed), recipe.length, recipe.channels,
                             variants[e.variant], error)) {
                return false;
            }
            ready[e.variant] = true;
        }
        // Event times are rounded to the nearest frame, and the layer's gain and the event's own
        // are added because both are in dB.
        mixEvent(out, variants[e.variant], static_cast<std::size_t>(std::llround(e.at * kRate)),
                 layer.gainDb + e.gainDb, e.pan, recipe.loop);
    }
    return true;
}

bool MediaRenderer::renderSound(const Recipe& recipe, const fs::path&, Samples& out,
                                std::string& error) const {
    out.channels = recipe.channels;
    const std::size_t frames = static_cast<std::size_t>(std::llround(recipe.length * kRate));
    out.data.assign(frames * static_cast<std::size_t>(recipe.channels), 0.0f);
    for (const Layer& layer : recipe.layers) {
        Samples rendered;
        // Three kinds of layer: scattered events, one continuous bed, or one sound placed at given
        // times. Scatter is tested first, so a layer with a positive maxGap does not use its `at`
        // list.
        if (layer.scatter.maxGap > 0.0) {
            if (!scatterLayer(layer, recipe, out, error)) {
                return false;
            }
        } else if (layer.at.empty()) {
            // A loop is rendered longer than it will be: 60 s with a 4 s cross-fade makes 64 s,
            // and seamlessLoop is then asked for the 60 s of frames.
            double seconds = recipe.length + (recipe.loop ? recipe.crossfade : 0.0);
            if (!renderLayer(layer.sox, seconds, recipe.channels, rendered, error)) {
                return false;
            }
            if (recipe.loop) {
                rendered = seamlessLoop(rendered, frames);
            }
            // The swell applies only with exactly three values; any other number leaves the layer
            // as it is.
            if (layer.swell.size() == 3) {
                applySwell(rendered, layer.swell[0], layer.swell[1], layer.swell[2], layer.seed);
            }
            mixAt(out, rendered, 0, layer.gainDb, recipe.loop);
        } else {
            // Rendered once, then mixed in at each time.
            if (!renderLayer(layer.sox, recipe.length, recipe.channels, rendered, error)) {
                return false;
            }
            for (double at : layer.at) {
                mixAt(out, rendered, static_cast<std::size_t>(std::llround(at * kRate)), layer.gainDb,
                      recipe.loop);
            }
        }
    }
    if (out.frames() == 0) {
        error = "the recipe makes no sound";
        return false;
    }
    // Filtered before the level is measured, so the gain is worked out from the sound that is
    // actually kept.
    if (recipe.highpassHz > 0.0) {
        highpass(out, recipe.highpassHz, recipe.loop);
    }
    // byPeak wins over aWeighted; with neither set, the level refers to the active RMS.
    double gain = recipe.levelDb - (recipe.byPeak      ? peakDb(out)
                                    : recipe.aWeighted ? aWeightedDb(out, recipe.loop)
                                                       : activeRmsDb(out));
    // Peaks stay 1 dB below full scale even if the target level is then missed: with a peak at -6
    // dB, a wanted gain of 10 dB becomes 5 dB.
    gain = std::min(gain, -1.0 - peakDb(out));
    applyGainDb(out, gain);
    return true;
}

} // namespace content_builder

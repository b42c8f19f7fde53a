/*
 * Turns the SVG templates listed in art.json and its companion files into PNG pictures, and
 * measures how readable their text is. readArt expands each item into jobs, one per travel where
 * it applies, with the palette's values attached; renderArt fills the templates, rasterises them
 * in parallel and checks their text. Pictures are stored under a hash of what they are made from,
 * so an unchanged one is not rendered again. Both steps add ratios to a shared ContrastFigures,
 * whose finish gives the verdict and so belongs after them.
 */
#include "art.hpp"

#include "art_shapes.hpp"
#include "contrast_check.hpp"
#include "job_pool.hpp"
#include "media.hpp"
#include "process.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Part of every picture's hash: changing it makes all pictures render anew, as is needed when the
// way of rendering changes but the SVG text does not.
constexpr const char* kArtVersion = "art-2";

// Numbers the temporary files, so that two threads making the same picture never share one.
std::atomic<unsigned> gSerial{0};

std::string fillOnce(std::string text, const std::map<std::string, std::string>& values) {
    // Keys are taken in sorted order, and the search goes on after the inserted value, so a value
    // that names its own place cannot loop. With a = {{b}} and b = x, one pass turns {{a}} into x;
    // with b = {{a}} and a = x, {{b}} stops at {{a}}. Places without a value stay in the text.
    for (const auto& [key, value] : values) {
        const std::string place = "{{" + key + "}}";
        for (std::size_t at = text.find(place); at != std::string::npos;
             at = text.find(place, at + value.size())) {
            text.replace(at, place.size(), value);
        }
    }
    return text;
}

// Values may hold places of their own (a scenery drawn in the palette's colours): fill twice.
std::string fill(const std::string& text, const std::map<std::string, std::string>& values) {
    // The second pass settles a reference back to an earlier key. A chain of two such steps (c to
    // b to a) still leaves {{a}}, which renderArt reports as unfilled.
    return fillOnce(fillOnce(text, values), values);
}

std::map<std::string, std::string> strings(const json& j) {
    std::map<std::string, std::string> out;
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            // Values that are not strings become their JSON text, so 7 gives 7 and an object gives
            // its whole source. Anything but an object gives an empty map.
            out[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    return out;
}

// A palette's values, with its "shapes" (woods, star fields) drawn into values of their own names.
std::map<std::string, std::string> paletteValues(const json& palette) {
    std::map<std::string, std::string> out = strings(palette);
    // strings() has turned the recipes into one long JSON text, which is no use as a value.
    out.erase("shapes");
    if (palette.contains("shapes")) {
        // JSON object keys come in sorted order, so a drawing can also use the shapes named before
        // it. It replaces a plain value of the same name.
        for (const auto& [name, recipe] : palette.at("shapes").items()) {
            out[name] =
                fillOnce(shapesSvg(recipe), out); // in the palette's colours now: it fills a place itself
        }
    }
    return out;
}

// Every palette's text colours against the colours they are drawn on (art.json "textColours").
void checkTextColours(const json& art, ContrastFigures& figures) {
    if (!art.contains("textColours")) {
        return;
    }
    for (const auto& [name, palette] : art.at("palettes").items()) {
        for (const json& pair : art.at("textColours")) {
            const std::string text = pair.at(0).get<std::string>();
            const std::string ground = pair.at(1).get<std::string>();
            Rgb a;
            Rgb b;
            if (!parseColour(palette.value(text, std::string()), a) ||
                !parseColour(palette.value(ground, std::string()), b)) {
                // readArt catches this and returns it as its error.
                throw std::runtime_error("palette " + name + ": " + text + " or " + ground +
                                         " is not a colour");
            }
            figures.add("palette " + name + ": " + text + " on " + ground, contrastRatio(a, b));
        }
    }
}

PictureJob picture(const json& item, const fs::path& dir, const std::map<std::string, std::string>& palette,
                   int travel) {
    PictureJob job;
    // Later sources win: the palette first, then n, then the item's own values. Each of those is
    // filled from what is there so far, so map-{{n}} becomes map-3 for travel 3. The name and the
    // SVG path may hold places too.
    job.values = palette;
    job.values["n"] = std::to_string(travel);
    for (const auto& [k, v] : strings(item.value("values", json::object()))) {
        job.values[k] = fill(v, job.values);
    }
    job.name = fill(item.at("name").get<std::string>(), job.values);
    job.svg = dir / fill(item.at("svg").get<std::string>(), job.values);
    job.width = item.at("size").at(0).get<int>();
    job.height = item.at("size").at(1).get<int>();
    job.travel = travel;
    return job;
}

// Renders a filled SVG to `png` through a temporary name.
bool rasterise(const std::string& svg, const PictureJob& job, const fs::path& work, const std::string& key,
               const fs::path& png, std::string& e) {
    // Several jobs may make the same picture at once (pages that differ only in their text): each
    // writes its own temporary files, and the renames leave the same bytes.
    const std::string tmp = key + "-" + std::to_string(gSerial++);
    const fs::path tmpSvg = work / "art" / (tmp + ".svg");
    {
        std::ofstream f(tmpSvg, std::ios::trunc);
        f << svg;
    }
    const fs::path tmpPng = work / "art" / (tmp + ".tmp.png");
    // On failure the SVG and the log stay in the work folder for a look at what went wrong; after
    // a success they are removed.
    if (!runProgram({"rsvg-convert", "-w", std::to_string(job.width), "-h", std::to_string(job.height), "-o",
                     tmpPng.string(), tmpSvg.string()},
                    work / "art" / (tmp + ".log"), e)) {
        e = job.name + ": " + e;
        return false;
    }
    std::error_code rc;
    // The final name appears only when the program has finished, so the existence tests elsewhere
    // do not take a half-written picture for a complete one.
    fs::rename(tmpPng, png, rc);
    fs::remove(work / "art" / (tmp + ".log"), rc);
    fs::remove(tmpSvg, rc);
    return true;
}

// The text of a picture against what lies under it; all its texts share one colour.
bool checkText(const std::string& svg, const PictureJob& job, const fs::path& work, const fs::path& png,
               ContrastFigures& contrast, std::string& e) {
    std::string bare;
    const std::vector<SvgText> texts = svgTexts(svg, bare);
    // A picture without text needs no second rendering and adds no ratio.
    if (texts.empty()) {
        return true;
    }
    for (const SvgText& t : texts) {
        // Only texts[0] is handed to textContrast, so its colour and opacity have to hold for the
        // others as well.
        if (t.fill != texts[0].fill || t.opacity != texts[0].opacity) {
            e = job.svg.string() + ": the texts of one picture share one colour (" + job.name + ")";
            return false;
        }
    }
    // The word bare keeps these apart from the full pictures. Pictures that differ only in their
    // text can share one bare picture.
    const std::string key = hashHex(std::string(kArtVersion) + " bare " + std::to_string(job.width) + "x" +
                                    std::to_string(job.height) + "\n" + bare);
    const fs::path barePng = work / "art" / (key + ".png");
    if (!fs::exists(barePng) && !rasterise(bare, job, work, key, barePng, e)) {
        return false;
    }
    double ratio = 0.0;
    if (!textContrast(png, barePng, texts[0], ratio, e)) {
        e = job.name + ": " + e;
        return false;
    }
    // A ratio of 0 is not recorded, so it neither appears in the table nor counts as faint in
    // finish.
    if (ratio > 0.0) {
        contrast.add(job.name + " (travel " + std::to_string(job.travel) + ")", ratio);
    }
    return true;
}

} // namespace

void ContrastFigures::add(const std::string& what, double ratio) {
    // Worker threads add their ratios at the same time, hence the lock. A repeated label
    // overwrites the earlier ratio; for pictures the label therefore includes the travel.
    std::lock_guard<std::mutex> lock(mutex_);
    ratios_[what] = ratio;
}

bool ContrastFigures::lowest(std::string& what, double& ratio) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::min_element(ratios_.begin(), ratios_.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
    // With nothing recorded, what and ratio are left untouched.
    if (it == ratios_.end()) {
        return false;
    }
    what = it->first;
    ratio = it->second;
    return true;
}

bool ContrastFigures::finish(const fs::path& dir, std::string& error) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The table is written before the verdict is given, so it also shows the ratios that cause a
    // failure.
    std::ofstream out(dir / "contrast.md", std::ios::trunc);
    out << "# Contrast of the art's text (at least " << kMinimumContrast
        << ":1)\n\n| text | ratio |\n|---|---|\n";
    std::string faint;
    for (const auto& [what, ratio] : ratios_) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", ratio);
        out << "| " << what << " | " << buf << " |\n";
        // The full value is compared, not the rounded one: against a minimum of 4.5, a ratio of
        // 4.497 is printed as 4.50 and still fails.
        if (ratio < kMinimumContrast) {
            faint += (faint.empty() ? "" : ", ") + what + " " + buf + ":1";
        }
    }
    if (!faint.empty()) {
        error = "text too faint to read (under " + std::to_string(kMinimumContrast).substr(0, 3) +
                ":1): " + faint;
        return false;
    }
    return true;
}

bool readArt(const fs::path& dir, std::vector<PictureJob>& out, ContrastFigures& contrast,
             std::string& error) {
    try {
        std::ifstream in(dir / "art.json");
        if (!in) {
            error = "cannot read " + (dir / "art.json").string();
            return false;
        }
        const json art = json::parse(in);
        const json& palettes = art.at("palettes");
        checkTextColours(art, contrast);
        for (const json& item : art.at("core")) {
            const std::string p = item.value("palette", std::string("core"));
            // Any palette other than core must be named by a number, which becomes the travel:
            // palette 3 gives travel 3.
            int travel = p == "core" ? 0 : std::stoi(p);
            PictureJob job = picture(item, dir, paletteValues(palettes.at(p)), travel);
            job.place = "content";
            out.push_back(std::move(job));
        }
        // A travel's pictures: art.json's, then those of the other "*.art.json" files (one per
        // subject, such as the maps), in name order. "travels": [7] keeps an item to those travels.
        std::vector<json> travelItems(art.at("travel").begin(), art.at("travel").end());
        std::vector<fs::path> more;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // art.json itself lacks the dot before art, so it does not match and is not read
            // twice.
            if (entry.path().filename().string().ends_with(".art.json")) {
                more.push_back(entry.path());
            }
        }
        // A directory is listed in no fixed order; sorting keeps the order of the jobs the same on
        // each run.
        std::sort(more.begin(), more.end());
        for (const fs::path& file : more) {
            std::ifstream extra(file);
            const json items = json::parse(extra).at("travel");
            travelItems.insert(travelItems.end(), items.begin(), items.end());
        }
        // An item without travels gives seven jobs, one with [7] gives a single one. A missing
        // palette from 1 to 7 throws, and the whole read fails; jobs already added stay in out.
        for (int t = 1; t <= 7; ++t) {
            const auto palette = paletteValues(palettes.at(std::to_string(t)));
            for (const json& item : travelItems) {
                if (item.contains("travels")) {
                    const auto& only = item.at("travels");
                    if (std::find(only.begin(), only.end(), t) == only.end()) {
                        continue;
                    }
                }
                PictureJob job = picture(item, dir, palette, t);
                job.place = item.value("half", std::string("amorce"));
                out.push_back(std::move(job));
            }
        }
    } catch (const std::exception& e) {
        error = "art.json: " + std::string(e.what());
        return false;
    }
    return true;
}

bool renderArt(const std::vector<PictureJob>& jobs, const fs::path& work, unsigned workers,
               std::vector<RenderedPicture>& out, ContrastFigures& contrast, std::string& error) {
    std::error_code ec;
    fs::create_directories(work / "art", ec);
    // Sized before the tasks run, so each task writes only its own slot without a lock, and the
    // results keep the order of the jobs.
    out.assign(jobs.size(), {});
    std::vector<std::function<bool(std::string&)>> tasks;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // i is copied because it changes while the tasks are being built; the rest is held by
        // reference and has to outlive runJobs.
        tasks.emplace_back([&, i](std::string& e) {
            const PictureJob& job = jobs[i];
            std::ifstream in(job.svg);
            if (!in) {
                e = "cannot read " + job.svg.string() + " (for " + job.name + ")";
                return false;
            }
            std::stringstream text;
            text << in.rdbuf();
            const std::string svg = fill(text.str(), job.values);
            // Fails on a misspelt or missing value instead of drawing it, and shows 24 characters
            // from the first such place.
            if (svg.find("{{") != std::string::npos) {
                e = job.svg.string() + ": a place is left unfilled for " + job.name + ": " +
                    svg.substr(svg.find("{{"), 24);
                return false;
            }
            // The hash covers the version, the size and the filled text, so a changed palette
            // colour leads to a new file, while equal pictures with different names share one.
            const std::string key = hashHex(std::string(kArtVersion) + " " + std::to_string(job.width) + "x" +
                                            std::to_string(job.height) + "\n" + svg);
            const fs::path png = work / "art" / (key + ".png");
            out[i] = {job, png};
            if (!fs::exists(png) && !rasterise(svg, job, work, key, png, e)) {
                return false;
            }
            // Runs for stored pictures too, so the contrast figures are complete even when nothing
            // had to be rendered.
            return checkText(svg, job, work, png, contrast, e);
        });
    }
    return runJobs(tasks, workers, error);
}

} // namespace content_builder

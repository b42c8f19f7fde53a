#include "art.hpp"

#include "job_pool.hpp"
#include "media.hpp"
#include "process.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kArtVersion = "art-1";

std::string fillOnce(std::string text, const std::map<std::string, std::string>& values) {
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
    return fillOnce(fillOnce(text, values), values);
}

std::map<std::string, std::string> strings(const json& j) {
    std::map<std::string, std::string> out;
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            out[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
    }
    return out;
}

PictureJob picture(const json& item, const fs::path& dir, const std::map<std::string, std::string>& palette,
                   int travel) {
    PictureJob job;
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

} // namespace

bool readArt(const fs::path& dir, std::vector<PictureJob>& out, std::string& error) {
    try {
        std::ifstream in(dir / "art.json");
        if (!in) {
            error = "cannot read " + (dir / "art.json").string();
            return false;
        }
        const json art = json::parse(in);
        const json& palettes = art.at("palettes");
        for (const json& item : art.at("core")) {
            const std::string p = item.value("palette", std::string("core"));
            int travel = p == "core" ? 0 : std::stoi(p);
            PictureJob job = picture(item, dir, strings(palettes.at(p)), travel);
            job.place = "content";
            out.push_back(std::move(job));
        }
        for (int t = 1; t <= 7; ++t) {
            const auto palette = strings(palettes.at(std::to_string(t)));
            for (const json& item : art.at("travel")) {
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
               std::vector<RenderedPicture>& out, std::string& error) {
    std::error_code ec;
    fs::create_directories(work / "art", ec);
    out.assign(jobs.size(), {});
    std::vector<std::function<bool(std::string&)>> tasks;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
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
            if (svg.find("{{") != std::string::npos) {
                e = job.svg.string() + ": a place is left unfilled for " + job.name + ": " +
                    svg.substr(svg.find("{{"), 24);
                return false;
            }
            const std::string key = hashHex(std::string(kArtVersion) + " " + std::to_string(job.width) + "x" +
                                            std::to_string(job.height) + "\n" + svg);
            const fs::path png = work / "art" / (key + ".png");
            out[i] = {job, png};
            if (fs::exists(png)) {
                return true;
            }
            const fs::path tmpSvg = work / "art" / (key + ".svg");
            {
                std::ofstream f(tmpSvg, std::ios::trunc);
                f << svg;
            }
            const fs::path tmpPng = work / "art" / (key + ".tmp.png");
            if (!runProgram({"rsvg-convert", "-w", std::to_string(job.width), "-h",
                             std::to_string(job.height), "-o", tmpPng.string(), tmpSvg.string()},
                            work / "art" / (key + ".log"), e)) {
                e = job.name + ": " + e;
                return false;
            }
            std::error_code rc;
            fs::rename(tmpPng, png, rc);
            fs::remove(work / "art" / (key + ".log"), rc);
            fs::remove(tmpSvg, rc);
            return true;
        });
    }
    return runJobs(tasks, workers, error);
}

} // namespace content_builder

/*
 * Packs each travel's scenes, templates and pictures into two bundle files and writes a manifest
 * next to each. For every travel the first half is built before the full one, each with a fresh
 * writer. Scenes enter the first half in a fixed order: generated ones, those read from the
 * travel's folder, and a placeholder only if neither supplied the map scene. The first failure
 * ends the run with its reason in `error`, and bundles written before it stay on disk.
 */
#include "bundles.hpp"

#include "engine/assets/bundle_writer.hpp"
#include "naming.hpp"
#include "scene_kinds.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps picture bytes unchanged. A file that cannot be opened yields an empty string,
// not an error, so the caller learns of it only if the writer refuses the content.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Scene files go into a bundle without their layout whitespace, keys in their order: a scene is
// parsed each time it opens, and most of an indented file is indentation.
std::string compact(const std::string& text) {
    try {
        // ordered_json keeps the keys as they stand in the file, where the plain json type would
        // sort them by name.
        return nlohmann::ordered_json::parse(text).dump() + "\n";
    } catch (const nlohmann::json::exception&) {
        return text; // the writer refuses it with its own reason
    }
}

std::string placeholderScene(const std::string& name) {
    nlohmann::ordered_json scene = {{"name", name},
                                    {"objects", nlohmann::ordered_json::array({{{"name", name}}})}};
    return scene.dump(2) + "\n";
}

// Scene and template files of a travel, sorted by name so the bundle is always laid out alike.
std::vector<fs::path> filesEndingWith(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A travel without a folder of its own is no error; it just contributes no files.
    if (!fs::is_directory(dir, ec)) {
        return out;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than the suffix, since a file called just ".scene.json" would
        // give a scene with an empty name.
        if (entry.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix)) {
            out.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order, so without this sort the layout could differ
    // between machines.
    std::sort(out.begin(), out.end());
    return out;
}

bool writeOne(engine::BundleWriter& writer, const fs::path& path, std::string& error) {
    std::error_code ec;
    // The result is not looked at here: if the folder cannot be made, opening a file in it fails
    // as well.
    fs::create_directories(path.parent_path(), ec);
    if (!writer.write(path, &error)) {
        error = path.string() + ": " + error;
        return false;
    }
    // The manifest text is requested only once the bundle has been written, so keep this after
    // write().
    std::ofstream manifest(path.string() + ".manifest", std::ios::binary | std::ios::trunc);
    manifest << writer.manifestText();
    if (!manifest) {
        error = "cannot write " + path.string() + ".manifest";
        return false;
    }
    return true;
}

} // namespace

bool writeBundles(const Sources& sources, const std::vector<RenderedPicture>& pictures,
                  const fs::path& scenesDir, const fs::path& root, std::string& error) {
    for (const Travel& travel : sources.travels) {
        const int t = travel.number;
        // The output folder goes by the travel's id, while the bundle names, the scene folder and
        // the scene suffix go by its number.
        const fs::path folder = root / "bucket" / sources.remotePrefix / travel.id;
        for (bool full : {false, true}) {
            engine::BundleWriter writer(travelBundle(t, full));
            if (!full) {
                const fs::path own = scenesDir / ("travel_" + std::to_string(t));
                // Set by a generated scene or by a file from the folder, so it can be trusted only
                // after both loops have run.
                bool hasMap = false;
                const std::string mapScene = "MapScene" + sceneSuffix(t);
                std::vector<GeneratedScene> generated;
                if (!generateTravelScenes(travel, scenesDir, generated, error)) {
                    return false;
                }
                for (const GeneratedScene& scene : generated) {
                    hasMap = hasMap || scene.name == mapScene;
                    if (!writer.addScene(scene.name, compact(scene.text), &error)) {
                        error = scene.name + " (generated): " + error;
                        return false;
                    }
                }
                for (const fs::path& file : filesEndingWith(own, ".scene.json")) {
                    std::string name = file.filename().string();
                    // Cuts the whole double extension, so "MapScene.scene.json" becomes
                    // "MapScene"; stem() would remove only ".json".
                    name.resize(name.size() - std::string(".scene.json").size());
                    hasMap = hasMap || name == mapScene;
                    if (!writer.addScene(name, compact(readAll(file)), &error)) {
                        error = file.string() + ": " + error;
                        return false;
                    }
                }
                for (const fs::path& file : filesEndingWith(own, ".template.json")) {
                    std::string name = file.filename().string();
                    name.resize(name.size() - std::string(".template.json").size());
                    if (!writer.addTemplate(name, compact(readAll(file)), &error)) {
                        error = file.string() + ": " + error;
                        return false;
                    }
                }
                // The && skips addScene when a map exists, so the placeholder never competes with
                // a real map scene.
                if (!hasMap && !writer.addScene(mapScene, compact(placeholderScene(mapScene)), &error)) {
                    return false;
                }
            }
            for (const RenderedPicture& p : pictures) {
                // A picture must match both the travel and the half. One whose place is neither
                // "full" nor "amorce" goes into no bundle. Pictures are added in the order of the
                // list, so that order affects the bundle.
                if (p.job.travel == t && p.job.place == (full ? "full" : "amorce")) {
                    if (!writer.addPicture(p.job.name, readAll(p.png), &error)) {
                        error = p.job.name + ": " + error;
                        return false;
                    }
                }
            }
            if (!writeOne(writer, folder / travelBundle(t, full), error)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace content_builder

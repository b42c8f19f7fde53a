/*
 * Measures the built files on disk and writes two reports from the figures: a JSON index for
 * programs and a Markdown size table for readers. writeReport first lists the banks, then calls
 * its row lambda once per package, which adds to the index, the table and the bucket total
 * together. Both files are put together in memory and written at the end, under content_build.
 */
#include "report.hpp"

#include "naming.hpp"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace content_builder {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// A file that is missing or cannot be read counts as 0 bytes, so the report shows it as 0.00 MB
// instead of stopping.
std::uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    auto s = fs::file_size(p, ec);
    return ec ? 0 : s;
}

// Sums the regular files at every depth. A folder that cannot be opened gives an empty walk and so
// 0.
std::uintmax_t folderSize(const fs::path& dir) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (e.is_regular_file()) {
            total += e.file_size();
        }
    }
    return total;
}

// Decimal megabytes, not 1024 * 1024: 2500000 bytes read "2.50 MB".
std::string megabytes(std::uintmax_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(bytes) / 1e6);
    return buf;
}

} // namespace

bool writeReport(const Sources& sources, const std::vector<AudioPackage>& audio, const fs::path& root,
                 std::string& error) {
    // ordered_json keeps keys in the order they are added, so the index keeps the same layout from
    // run to run.
    ordered_json index = {{"remotePrefix", sources.remotePrefix}};
    ordered_json banks = ordered_json::array();
    for (const AudioPackage& p : audio) {
        banks.push_back({{"package", p.path.string()}, {"bank", p.bankName}, {"events", p.events}});
    }
    index["banks"] = banks;

    const fs::path bucket = root / "bucket" / sources.remotePrefix;
    std::string table = "| Package | Name | First half | Full half | Total |\n|---|---|---|---|---|\n";
    ordered_json packages = ordered_json::array();
    std::uintmax_t bucketTotal = 0;
    // Adds one package to packages, table and bucketTotal. The files are looked up in the folder
    // named after the package id, and both halves land in one files object, so their names must
    // differ.
    auto row = [&](const std::string& id, const std::string& name, const std::vector<std::string>& firstHalf,
                   const std::vector<std::string>& fullHalf) {
        std::uintmax_t a = 0;
        std::uintmax_t f = 0;
        ordered_json files = ordered_json::object();
        for (const std::string& file : firstHalf) {
            a += sizeOf(bucket / id / file);
            files[file] = sizeOf(bucket / id / file);
        }
        for (const std::string& file : fullHalf) {
            f += sizeOf(bucket / id / file);
            files[file] = sizeOf(bucket / id / file);
        }
        bucketTotal += a + f;
        packages.push_back({{"id", id}, {"name", name}, {"files", files}});
        table += "| `" + id + "` | " + name + " | " + megabytes(a) + " | " + megabytes(f) + " | " +
                 megabytes(a + f) + " |\n";
    };
    // A travel has three files per half: the bundle, its manifest and the audio package.
    for (const Travel& t : sources.travels) {
        const std::string a = travelBundle(t.number, false);
        const std::string f = travelBundle(t.number, true);
        row(t.id, t.name, {a, a + ".manifest", travelPackage(t.number, false)},
            {f, f + ".manifest", travelPackage(t.number, true)});
    }
    for (const Timer& t : sources.timers) {
        // Timers without an id get no row and do not count towards the bucket total.
        if (!t.id.empty()) {
            row(t.id, t.name, {timerPackage(t.travel, t.number, false)},
                {timerPackage(t.travel, t.number, true)});
        }
    }
    // This copies the list, so each row call has to come before it; the same goes for bucketTotal
    // and table, which are read into the text below.
    index["packages"] = packages;

    const std::uintmax_t builtIn = folderSize(root / "content" / "audio") +
                                   folderSize(root / "content" / "pictures") +
                                   folderSize(root / "content" / "scenes");
    std::string sizes =
        "Built-in content (`content/audio`, `content/pictures`, `content/scenes`): " + megabytes(builtIn) +
        "\n\n" + "`content/audio/" + kCorePackage +
        "`: " + megabytes(sizeOf(root / "content" / "audio" / kCorePackage)) + "; `content/audio/" +
        kTimerCorePackage + "`: " + megabytes(sizeOf(root / "content" / "audio" / kTimerCorePackage)) +
        "; `content/pictures/`: " + megabytes(folderSize(root / "content" / "pictures")) + "\n\n" +
        "Bucket, all 42 packages: " + megabytes(bucketTotal) + "\n\n" + table;

    std::ofstream indexFile(root / "content_build" / "content-index.json", std::ios::trunc);
    indexFile << index.dump(2) << '\n';
    std::ofstream sizesFile(root / "content_build" / "sizes.md", std::ios::trunc);
    sizesFile << sizes;
    // A stream that failed to open stays failed through the writes, so this one check also covers
    // a missing content_build folder.
    if (!indexFile || !sizesFile) {
        error = "cannot write the report in " + (root / "content_build").string();
        return false;
    }
    return true;
}

} // namespace content_builder

/*
 * Works out from the catalogue which packages the built content has to hold, and reads scenes and
 * zip entries from under the built root. The names formed for each travel and timer lead to the
 * archives, which are then listed and read entry by entry. Each read opens its archive afresh and
 * closes it again, so no state is kept between calls. An archive that can't be opened gives an
 * empty list or text and no error, so a caller has to notice the emptiness itself.
 */
#include "tools_fixture.hpp"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <zip.h>

namespace tools_test {

namespace fs = std::filesystem;

fs::path builtRoot() {
    return ULO_BUILT_ROOT;
}

fs::path bucketRoot() {
    return builtRoot() / "bucket" / "ulo-android-production-en";
}

fs::path coreAudioDir() {
    return builtRoot() / "content" / "audio";
}

namespace {
std::string two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}
} // namespace

std::vector<ExpectedPackage> expectedPackages() {
    std::ifstream in(fs::path(ULO_ASSETS_DIR) / "content" / "catalogue.json");
    const nlohmann::json catalogue = nlohmann::json::parse(in);
    std::vector<ExpectedPackage> out;
    for (const auto& t : catalogue.at("travels")) {
        // The number is written plainly in bundle and file names but with two digits in bank
        // names: travel 3 has ulo_travel_3_full_en and SoundBank_Ulo_Voyage_03_Full.
        const int n = t.at("number").get<int>();
        const std::string T = std::to_string(n);
        ExpectedPackage p;
        p.id = t.at("id").get<std::string>();
        p.bundles = {"ulo_travel_" + T + "_amorce_en", "ulo_travel_" + T + "_full_en"};
        p.audio = {{"ULO_TRAVEL_" + T + "_AMORCE_EN.pck", "SoundBank_Ulo_Voyage_" + two(n) + "_Amorce"},
                   {"ULO_TRAVEL_" + T + "_FULL_EN.pck", "SoundBank_Ulo_Voyage_" + two(n) + "_Full"}};
        // The first travel's scene carries no number; travel 2 has MapScene2.
        p.mapScene = n == 1 ? "MapScene" : "MapScene" + T;
        out.push_back(p);
    }
    for (const auto& t : catalogue.at("timers")) {
        const std::string T = std::to_string(t.at("travel").get<int>());
        const std::string NN = two(t.at("number").get<int>());
        // Timers leave `bundles` and `mapScene` empty, and the empty mapScene is how the voice
        // sample tells them from travels. Timer 2 of travel 3 gives
        // ULO_TRAVEL_3_TIMER_02_FULL.pck.
        ExpectedPackage p;
        p.id = t.at("id").get<std::string>();
        p.audio = {{"ULO_TRAVEL_" + T + "_TIMER_" + NN + "_AMORCE.pck",
                    "SoundBank_Ulo_Voyage_0" + T + "_Timer_" + NN + "_Amorce"},
                   {"ULO_TRAVEL_" + T + "_TIMER_" + NN + "_FULL.pck",
                    "SoundBank_Ulo_Voyage_0" + T + "_Timer_" + NN + "_Full"}};
        out.push_back(p);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> sceneFiles() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* folder : {"scenes", "templates"}) {
        const fs::path dir = builtRoot() / "content" / folder;
        // directory_iterator throws on a folder that doesn't exist, so an absent one is skipped.
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.emplace_back(entry.path().string(), text.str());
        }
    }
    for (const auto& p : expectedPackages()) {
        for (const std::string& bundle : p.bundles) {
            const fs::path archive = bucketRoot() / p.id / bundle;
            for (const std::string& entry : zipEntries(archive)) {
                if (entry.ends_with(".scene.json") || entry.ends_with(".template.json")) {
                    // The "archive:entry" form lets a failing test say which bundle holds the
                    // scene.
                    out.emplace_back(archive.string() + ":" + entry, zipEntry(archive, entry));
                }
            }
        }
    }
    return out;
}

std::vector<std::string> zipEntries(const fs::path& archive) {
    std::vector<std::string> out;
    int code = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (z == nullptr) {
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        out.emplace_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    }
    // Frees the archive without writing anything. The entry names belong to it, so they are copied
    // into strings before this point.
    zip_discard(z);
    return out;
}

std::string zipEntry(const fs::path& archive, const std::string& entry) {
    int code = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (z == nullptr) {
        return {};
    }
    std::string bytes;
    zip_stat_t st;
    // The stat supplies the entry's unpacked size, which the buffer needs before the read. An
    // unknown entry skips the block and leaves `bytes` empty.
    if (zip_stat(z, entry.c_str(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, entry.c_str(), 0);
        if (f != nullptr) {
            bytes.resize(st.size);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return bytes;
}

} // namespace tools_test

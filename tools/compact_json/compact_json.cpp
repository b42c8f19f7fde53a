// Copies JSON files into a folder without their layout whitespace, keys in their order: the
// built-in scenes and templates are read at every start, and most of a hand-indented file is
// indentation the parser would walk through. A file that does not parse is copied as it is, so
// the application reports it as it would the original.
//
//   ulo_compact_json OUT_FOLDER FILE...

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string compact(const std::string& text) {
    try {
        return nlohmann::ordered_json::parse(text).dump() + "\n";
    } catch (const nlohmann::json::exception&) {
        return text;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: ulo_compact_json OUT_FOLDER FILE...\n";
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    for (int i = 2; i < argc; ++i) {
        const fs::path source = argv[i];
        const std::string text = compact(readAll(source));
        const fs::path target = out / source.filename();
        if (fs::exists(target) && readAll(target) == text) {
            continue; // unchanged: its time stays
        }
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        if (!(file << text) || !file.flush()) {
            std::cerr << "ulo_compact_json: cannot write " << target << "\n";
            return 1;
        }
    }
    return 0;
}

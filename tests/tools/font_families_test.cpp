// Every text in every scene and template of the built content (the built-in scenes and the travel
// bundles) names a typeface that ships with the content, and the shipped typefaces open.
#include "engine/render/assets.hpp"
#include "engine/ui/text.hpp"
#include "tools_fixture.hpp"

#include <SDL_ttf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The "font" values of a scene document, wherever a component's fields name one.
void collectFonts(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        // A font counts only as a string directly inside a "fields" object; a "font" key elsewhere
        // is passed over.
        if (auto f = j.find("fields"); f != j.end() && f->is_object()) {
            if (auto font = f->find("font"); font != f->end() && font->is_string()) {
                out.push_back(font->get<std::string>());
            }
        }
        // The walk goes on into the other values and into "fields" itself, so components nested at
        // any depth are reached.
        for (const auto& [key, value] : j.items()) {
            collectFonts(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& value : j) {
            collectFonts(value, out);
        }
    }
}

struct SceneText {
    // For the failure message: a file's path, or the bundle's path, a colon and the entry's name.
    std::string where;
    std::string text;
};

std::vector<SceneText> builtSceneFiles() {
    std::vector<SceneText> out;
    const fs::path scenes = tools_test::builtRoot() / "content" / "scenes";
    // Whatever lies in this folder is taken for a scene, and the test parses it as JSON, so a file
    // of another kind here would make the parse throw.
    for (const auto& entry : fs::directory_iterator(scenes)) {
        std::ifstream in(entry.path());
        std::stringstream s;
        s << in.rdbuf();
        out.push_back({entry.path().string(), s.str()});
    }
    for (const auto& package : tools_test::expectedPackages()) {
        for (const auto& bundle : package.bundles) {
            const fs::path file = tools_test::bucketRoot() / package.id / bundle;
            for (const auto& name : tools_test::zipEntries(file)) {
                // Only these two folders of a bundle are read as JSON documents; pictures and
                // other entries must not reach the parser.
                if (name.starts_with("scenes/") || name.starts_with("templates/")) {
                    out.push_back({file.string() + ":" + name, tools_test::zipEntry(file, name)});
                }
            }
        }
    }
    return out;
}

} // namespace

TEST(FontFamilies, EverySceneNamesATypefaceTheContentShips) {
    // The content folder is a setting shared by the whole process, so it is cleared again at the
    // end for the tests that follow.
    engine::Assets::setContentFolder(tools_test::builtRoot() / "content");
    const auto files = builtSceneFiles();
    ASSERT_FALSE(files.empty());
    std::size_t named = 0;
    for (const auto& file : files) {
        std::vector<std::string> fonts;
        collectFonts(nlohmann::json::parse(file.text), fonts);
        for (const auto& font : fonts) {
            ++named;
            EXPECT_TRUE(engine::Fonts::resolves(font)) << file.where << " names the font \"" << font << "\"";
        }
    }
    // Without this count the test would pass on scenes where no font was found at all.
    EXPECT_GT(named, 0u);
    engine::Assets::setContentFolder({});
}

TEST(FontFamilies, ShippedTypefacesOpenAndCarryTheirLicences) {
    const fs::path fonts = tools_test::builtRoot() / "content" / "fonts";
    std::ifstream in(fonts / "fonts.json");
    ASSERT_TRUE(in) << "no family table in " << fonts;
    const auto table = nlohmann::json::parse(in);
    // The default is a family's name, not a file, so it must be one of the table's keys.
    ASSERT_TRUE(table.at("families").contains(table.at("default").get<std::string>()));
    // SDL_ttf has to be initialised before a font is opened; 0 means success.
    ASSERT_EQ(TTF_Init(), 0);
    for (const auto& [family, file] : table.at("families").items()) {
        TTF_Font* f = TTF_OpenFont((fonts / file.get<std::string>()).c_str(), 32);
        // A failed open does not leave the test, so the remaining families are still tried and
        // TTF_Quit is reached.
        EXPECT_NE(f, nullptr) << family << ": " << TTF_GetError();
        if (f) {
            TTF_CloseFont(f);
        }
    }
    TTF_Quit();
    std::size_t licences = 0;
    for (const auto& entry : fs::directory_iterator(fonts)) {
        // The comparison adds 1 for a licence file and 0 for any other.
        licences += entry.path().extension() == ".copyright";
    }
    EXPECT_GE(licences, 2u);
}

/*
 * Checks the picture cache against real files in a temporary content folder. Each test starts an
 * application over that folder, asks for pictures by relative path, and compares pointers and
 * pixels to learn whether a picture was cached, decoded again or dropped. The cache is static and
 * outlives a single test, so it is cleared on both sides of each one.
 */
#include "engine/application.hpp"
#include "engine/render/assets.hpp"
#include "engine/testing/harness.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr Color32 kRed{200, 30, 30, 255};
constexpr Color32 kBlue{20, 40, 220, 255};

// A content folder of three pictures (one of them not a picture) and an application over it.
class AssetsCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = engine::testing::makeTempFolder("ulo-assets");
        std::filesystem::create_directories(folder_ / "content" / "pictures");
        // Sizes and colours differ, so a test can tell which file a texture was decoded from.
        ASSERT_TRUE(Texture::create(2, 2, kRed)->savePNG(picture("a.png")));
        ASSERT_TRUE(Texture::create(3, 1, kBlue)->savePNG(picture("b.png")));
        std::ofstream(picture("junk.png")) << "not a picture";
        Assets::clearCache();
    }
    void TearDown() override {
        // The cache is emptied while the application still exists, and the folder goes last
        // because the application's content and data paths lie inside it.
        Assets::clearCache();
        app_.reset();
        std::filesystem::remove_all(folder_);
    }
    void start(bool headless) {
        ApplicationConfig config;
        config.headless = headless;
        config.contentFolder = folder_ / "content";
        config.dataFolder = folder_ / "data";
        config.echoLog = false;
        app_ = std::make_unique<Application>(config);
    }
    std::filesystem::path picture(const char* name) const { return folder_ / "content" / "pictures" / name; }

    std::filesystem::path folder_;
    std::unique_ptr<Application> app_;
};

TEST_F(AssetsCache, PicturesDecodedAheadAreTheFilesOwnAndBadOnesAreStillRefused) {
    start(false);
    // One good path among a broken file, a missing one, one outside the folder and a built-in
    // name: prefetching must survive them all.
    Assets::prefetch(
        {"pictures/a.png", "pictures/junk.png", "pictures/missing.png", "../a.png", "builtin/white"});
    const auto a = Assets::texture("pictures/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 2);
    EXPECT_EQ(a->pixel(1, 1), kRed);
    // Compares the shared pointers, so an equal picture decoded a second time would fail.
    EXPECT_EQ(Assets::texture("pictures/a.png"), a) << "taken once, then cached";
    EXPECT_FALSE(Assets::texture("pictures/junk.png"));
    EXPECT_FALSE(Assets::texture("pictures/missing.png"));
    EXPECT_FALSE(Assets::texture("../a.png"));
    EXPECT_TRUE(Assets::builtin("white"));
}

TEST_F(AssetsCache, HeadlessPicturesAreDecodedOnlyWhenFirstDrawn) {
    start(true);
    Assets::prefetch({"pictures/a.png"});
    // Had it been decoded ahead, the old picture would show.
    ASSERT_TRUE(Texture::create(3, 1, kBlue)->savePNG(picture("a.png")));
    const auto a = Assets::texture("pictures/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pixel(0, 0), kBlue);
}

TEST_F(AssetsCache, AtASceneChangePicturesGoUnlessHeldWantedOrBuiltIn) {
    start(false);
    const auto held = Assets::texture("pictures/a.png");
    // A weak pointer leaves the cache as the only owner, while `held` above keeps a second owner
    // for a.png.
    std::weak_ptr<Texture> dropped = Assets::texture("pictures/b.png");
    const Texture* white = Assets::builtin("white").get();
    ASSERT_TRUE(held && !dropped.expired());
    Assets::releaseUnused();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(Assets::texture("pictures/a.png"), held);
    EXPECT_EQ(Assets::builtin("white").get(), white);

    // The scene being opened asked for it: it stays over the change.
    std::weak_ptr<Texture> wanted = Assets::texture("pictures/b.png");
    // Prefetching marks the cached picture as wanted; without this call it would go as b.png did
    // above.
    Assets::prefetch({"pictures/b.png"});
    Assets::releaseUnused();
    EXPECT_FALSE(wanted.expired());
}

} // namespace

/*
 * Checks that pictures submitted to a worker end up as whole PNG files, that the queue has a
 * limit, and that a failed write leaves an older file alone. Each worker test submits jobs with a
 * callback, calls finish() to wait for the writing and run the callbacks, and then looks at the
 * result and at the folder. Two tests pass their own writer function, one to hold the worker and
 * one to fail. Callbacks capture locals by reference, so they must have run before the test ends.
 */
#include "engine/render/texture.hpp"
#include "engine/testing/harness.hpp"
#include "services/capture/atomic_file.hpp"
#include "services/capture/png_capture_worker.hpp"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <latch>

namespace {

namespace fs = std::filesystem;
using services::capture::CaptureJob;
using services::capture::CaptureResult;
using services::capture::PngCaptureWorker;

// Builds an opaque dark red picture, four bytes a pixel: the default 8 x 6 gives 192 bytes, 48
// pixels of (200, 0, 0, 255).
CaptureJob job(const fs::path& path, int w = 8, int h = 6) {
    CaptureJob j;
    j.width = w;
    j.height = h;
    j.rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
    for (std::size_t i = 0; i < j.rgba.size(); i += 4) {
        j.rgba[i] = 200;
        j.rgba[i + 3] = 255;
    }
    j.path = path;
    return j;
}

// The order of a directory listing is unspecified, so the callers compare it with a single
// expected name.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        out.push_back(e.path().filename());
    }
    return out;
}

TEST(CaptureWorker, WritesAWholePngAndHandsTheResultBackOnDeliver) {
    const fs::path dir = engine::testing::makeTempFolder("ulo-capture");
    PngCaptureWorker worker;
    std::optional<CaptureResult> result;
    ASSERT_TRUE(worker.submit(job(dir / "a.png"), [&](const CaptureResult& r) { result = r; }));
    worker.finish();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error;
    auto loaded = engine::Texture::loadFile(dir / "a.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 8);
    EXPECT_EQ(loaded->height(), 6);
    EXPECT_EQ(loaded->pixel(3, 3).r, 200);
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"a.png"}); // no temporary left behind
    EXPECT_EQ(worker.pending(), 0u);
    fs::remove_all(dir);
}

TEST(CaptureWorker, RefusesWorkBeyondItsQueueAndEmptyPictures) {
    const fs::path dir = engine::testing::makeTempFolder("ulo-capture");
    std::latch release(1);
    // A writer that holds the worker until the test lets it go.
    PngCaptureWorker worker([&](const fs::path& p, std::span<const std::uint8_t> b, std::string& e) {
        release.wait();
        return services::capture::writeFileAtomically(p, b, e);
    });
    int done = 0;
    // The writer is held, yet the job it may already have taken still counts towards the capacity,
    // otherwise the extra submit below could be accepted.
    for (std::size_t i = 0; i < PngCaptureWorker::QueueCapacity; ++i) {
        EXPECT_TRUE(worker.submit(job(dir / ("p" + std::to_string(i) + ".png")),
                                  [&](const CaptureResult&) { ++done; }));
    }
    EXPECT_FALSE(worker.submit(job(dir / "extra.png"), [&](const CaptureResult&) { ++done; }));
    CaptureJob empty;
    EXPECT_FALSE(worker.submit(std::move(empty), {}));
    worker.deliver();
    EXPECT_EQ(done, 0) << "nothing is handed back before it is finished";
    // The latch has to open before finish(), which waits for jobs whose writer is blocked on it;
    // once at zero it lets later jobs straight through.
    release.count_down();
    worker.finish();
    EXPECT_EQ(done, static_cast<int>(PngCaptureWorker::QueueCapacity));
    EXPECT_FALSE(fs::exists(dir / "extra.png"));
    fs::remove_all(dir);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path dir = engine::testing::makeTempFolder("ulo-capture");
    std::ofstream(dir / "kept.png") << "old";
    std::string error;
    // The target's folder does not exist: nothing can be created.
    EXPECT_FALSE(services::capture::writeFileAtomically(dir / "missing" / "x.png",
                                                        std::vector<std::uint8_t>{1, 2}, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // A torn write through the worker: the writer fails half way, the result says so.
    PngCaptureWorker worker([&](const fs::path& p, std::span<const std::uint8_t> b, std::string& e) {
        fs::path tmp = p;
        tmp += ".part";
        std::ofstream(tmp, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size() / 2));
        // The temporary stream was closed at the end of its statement, so the file is no longer
        // open when it is removed.
        fs::remove(tmp);
        e = "disk full";
        return false;
    });
    std::optional<CaptureResult> result;
    worker.submit(job(dir / "kept.png"), [&](const CaptureResult& r) { result = r; });
    worker.finish();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error, "disk full");
    std::ifstream in(dir / "kept.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"kept.png"});
    fs::remove_all(dir);
}

} // namespace

#pragma once
// Encodes captured pictures to PNG and writes them off the main thread, so that storing a picture
// never stalls a frame. A bounded queue: submit() refuses work while the queue is full instead of
// growing. Each result is handed back on the main thread by deliver() (call it once a frame); the
// file is written atomically, so a result that says ok names a whole file and a failed one leaves
// no torn file behind.
//
//   PngCaptureWorker worker;                       // one thread, joined when the worker goes
//   worker.submit({w, h, std::move(rgba), path}, [](const CaptureResult& r) { ... });
//   worker.deliver();                              // each frame, main thread

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace services::capture {

struct CaptureJob {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top, 4 bytes a pixel
    std::filesystem::path path;
};

struct CaptureResult {
    bool ok = false;
    std::filesystem::path path;
    std::string error; // one line when not ok
};

using WriteFile =
    std::function<bool(const std::filesystem::path&, std::span<const std::uint8_t>, std::string&)>;
using CaptureDone = std::function<void(const CaptureResult&)>;

class PngCaptureWorker {
public:
    static constexpr std::size_t QueueCapacity = 2;

    // The writer is for tests (a blocked or torn write); the default writes atomically.
    explicit PngCaptureWorker(WriteFile writer = {});
    ~PngCaptureWorker();
    PngCaptureWorker(const PngCaptureWorker&) = delete;
    PngCaptureWorker& operator=(const PngCaptureWorker&) = delete;

    // False when the queue is full or the job has no pixels (nothing is queued then).
    bool submit(CaptureJob job, CaptureDone done);
    // Main thread: runs the callbacks of the finished jobs, in submission order.
    void deliver();
    // Main thread: waits until every submitted job has finished, then delivers (leaving a scene).
    void finish();
    // Jobs submitted and not yet delivered.
    std::size_t pending() const;

private:
    struct Entry {
        CaptureJob job;
        CaptureDone done;
        CaptureResult result;
    };
    void run();
    CaptureResult process(const CaptureJob& job) const;

    WriteFile writer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Entry> queued_;
    std::deque<Entry> completed_;
    std::size_t inFlight_ = 0; // queued or being processed
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace services::capture

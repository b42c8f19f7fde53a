/*
 * Encodes RGBA pictures as PNG and writes them on one background thread, reporting back on the
 * thread that calls deliver or finish. A job goes from queued_ through run to completed_ and
 * counts in inFlight_ until deliver takes it, so undelivered results use up capacity too. mutex_
 * guards the queues and the count, while encoding, writing and callbacks run outside it.
 */
#include "services/capture/png_capture_worker.hpp"

#include "engine/render/texture.hpp"
#include "services/capture/atomic_file.hpp"

#include <cstring>

namespace services::capture {

PngCaptureWorker::PngCaptureWorker(WriteFile writer)
    : writer_(writer ? std::move(writer) : WriteFile(writeFileAtomically)), thread_([this] { run(); }) {}

// Jobs already queued are still written before the join returns, but their callbacks are not
// called.
PngCaptureWorker::~PngCaptureWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool PngCaptureWorker::submit(CaptureJob job, CaptureDone done) {
    // process copies rgba.size() bytes into the picture, so the size must match exactly: 2 by 3
    // needs 24 bytes.
    if (job.width <= 0 || job.height <= 0 ||
        job.rgba.size() != static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.height) * 4) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (inFlight_ >= QueueCapacity) {
            return false;
        }
        ++inFlight_;
        queued_.push_back({std::move(job), std::move(done), {}});
    }
    wake_.notify_one();
    return true;
}

void PngCaptureWorker::run() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            // An empty queue after the wait means stopping_ is set.
            if (queued_.empty()) {
                return;
            }
            entry = std::move(queued_.front());
            queued_.pop_front();
        }
        entry.result = process(entry.job);
        // Frees the pixels now rather than holding them until delivery.
        entry.job.rgba = {};
        {
            std::lock_guard lock(mutex_);
            completed_.push_back(std::move(entry));
        }
        finished_.notify_all();
    }
}

CaptureResult PngCaptureWorker::process(const CaptureJob& job) const {
    CaptureResult result;
    result.path = job.path;
    engine::Texture picture(job.width, job.height);
    auto pixels = picture.editPixels();
    std::memcpy(pixels.data(), job.rgba.data(), job.rgba.size());
    const std::vector<std::uint8_t> png = picture.encodePNG();
    if (png.empty()) {
        result.error = "the picture could not be encoded";
        return result;
    }
    result.ok = writer_(job.path, png, result.error);
    if (!result.ok && result.error.empty()) {
        result.error = "the file could not be written";
    }
    return result;
}

void PngCaptureWorker::deliver() {
    std::deque<Entry> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(completed_);
        inFlight_ -= ready.size();
    }
    for (auto& entry : ready) {
        if (entry.done) {
            entry.done(entry.result);
        }
    }
}

void PngCaptureWorker::finish() {
    {
        std::unique_lock lock(mutex_);
        // Comparing with inFlight_ also covers the job the thread has popped but not yet
        // completed.
        finished_.wait(lock, [this] { return queued_.empty() && completed_.size() == inFlight_; });
    }
    deliver();
}

std::size_t PngCaptureWorker::pending() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

} // namespace services::capture

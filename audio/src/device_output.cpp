#include "device_output.hpp"

#include <SDL.h>
#include <chrono>
#include <cstring>

namespace audio::detail {

namespace {
// Frames mixed ahead of the device: enough to ride out a busy moment, small enough that a stop or
// a volume change is heard within a few tens of milliseconds.
constexpr std::size_t kAheadFrames = 4096;
} // namespace

DeviceOutput::DeviceOutput(Mixer& mixer, Log& log) : mixer_(mixer), log_(log), ring_(kAheadFrames * 2) {}

DeviceOutput::~DeviceOutput() {
    close();
}

void DeviceOutput::startOpening(int bufferFrames) {
    if (opener_.joinable() || device_ != 0) {
        return;
    }
    openEnded_ = false;
    opener_ = std::thread([this, bufferFrames] { open(bufferFrames); });
}

void DeviceOutput::open(int bufferFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = std::string("Audio: no audio device (") + SDL_GetError() + "), running without sound";
    } else {
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(kChannels);
        want.samples = static_cast<Uint16>(bufferFrames);
        want.callback = &DeviceOutput::callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        // Opened paused: the callback is not called until the mixing thread starts the card.
        opened_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0); // SDL converts if the card differs
        if (opened_ == 0) {
            failure_ = std::string("Audio: cannot open the audio device (") + SDL_GetError() +
                       "), running without sound";
        }
        // After a failure the subsystem stays up: quitting it waits for SDL's device-watching
        // thread, a tenth of a second. It ends with the process.
    }
    SDL_TLSCleanup(); // SDL's per-thread data (its error text) would outlive a thread it did not make
    openEnded_.store(true, std::memory_order_release);
}

DeviceOutput::Opening DeviceOutput::take(bool wait, std::uint64_t framesSoFar) {
    if (!opener_.joinable()) {
        return Opening::None;
    }
    if (!wait && !openEnded_.load(std::memory_order_acquire)) {
        return Opening::Pending;
    }
    opener_.join();
    if (opened_ == 0) {
        log_.warning(failure_);
        return Opening::Failed;
    }
    device_ = opened_;
    opened_ = 0;
    // The card goes on from where mixing on the application's clock stopped, so the notices still
    // held wait for the frames they belong to.
    mixed_ = framesSoFar;
    played_ = framesSoFar;
    running_ = true;
    thread_ = std::thread([this] { play(); });
    return Opening::Arrived;
}

void DeviceOutput::close() {
    if (opener_.joinable()) {
        opener_.join();
        if (opened_ != 0) {
            SDL_CloseAudioDevice(opened_); // never taken
            opened_ = 0;
        }
    }
    if (device_ == 0) {
        return;
    }
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
    SDL_PauseAudioDevice(device_, 1);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    started_ = false;
    // The subsystem is kept (see open): reopening stays cheap and closing never waits.
}

void DeviceOutput::pause(bool paused) {
    std::lock_guard lock(pauseMutex_);
    paused_ = paused;
    if (started_) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }
}

void DeviceOutput::play() {
    // Fill the ring before the first callback so playback starts without a gap.
    float block[Mixer::kBlockFrames * 2];
    while (running_.load(std::memory_order_relaxed) && ring_.freeSpace() >= Mixer::kBlockFrames * 2) {
        mixer_.render(block, Mixer::kBlockFrames);
        ring_.write(block, Mixer::kBlockFrames * 2);
        mixed_.fetch_add(Mixer::kBlockFrames, std::memory_order_relaxed);
    }
    {
        std::lock_guard lock(pauseMutex_);
        started_ = true;
        if (!paused_) {
            SDL_PauseAudioDevice(device_, 0);
        }
    }
    mixAhead();
}

void DeviceOutput::mixAhead() {
    float block[Mixer::kBlockFrames * 2];
    while (running_.load(std::memory_order_relaxed)) {
        if (!paused_.load(std::memory_order_relaxed) && ring_.freeSpace() >= Mixer::kBlockFrames * 2) {
            mixer_.render(block, Mixer::kBlockFrames);
            ring_.write(block, Mixer::kBlockFrames * 2);
            mixed_.fetch_add(Mixer::kBlockFrames, std::memory_order_relaxed);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DeviceOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<DeviceOutput*>(self);
    std::size_t samples = static_cast<std::size_t>(bytes) / sizeof(float);
    float* data = reinterpret_cast<float*>(stream);
    std::size_t got = out->ring_.read(data, samples);
    out->played_.fetch_add(got / kChannels, std::memory_order_relaxed);
    if (got < samples) {
        std::memset(data + got, 0, (samples - got) * sizeof(float));
        out->underruns_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace audio::detail

/*
 * Decodes an Ogg Vorbis medium held in memory, using vorbisfile with callbacks that read from a
 * byte view instead of a file. Opening checks the stream and notes its rate and length; after
 * that, reads hand out interleaved stereo from a position that moves forward until it is rewound.
 */
#include "vorbis_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <vorbis/vorbisfile.h>

namespace audio::detail {

// vorbisfile keeps this object's address as its data source, so it lives on the heap and must not
// move. Holding bytes keeps the memory alive as long as the decoder.
struct VorbisDecoder::State {
    Bytes bytes;
    std::size_t offset = 0;
    OggVorbis_File file{};
    bool open = false;
};

namespace {

// Returns whole items, not bytes, and 0 at the end of the data.
std::size_t readCallback(void* out, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<VorbisDecoder::State*>(source);
    std::size_t want = size * count;
    std::size_t left = s->bytes->size() - s->offset;
    std::size_t n = std::min(want, left);
    if (n > 0) {
        std::memcpy(out, s->bytes->data() + s->offset, n);
    }
    s->offset += n;
    return size == 0 ? 0 : n / size;
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<VorbisDecoder::State*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(s->offset);
    } else if (whence == SEEK_END) {
        base = static_cast<ogg_int64_t>(s->bytes->size());
    }
    ogg_int64_t target = base + offset;
    // The end itself is a valid position. A refused seek leaves the offset as it was.
    if (target < 0 || target > static_cast<ogg_int64_t>(s->bytes->size())) {
        return -1;
    }
    s->offset = static_cast<std::size_t>(target);
    return 0;
}

long tellCallback(void* source) {
    return static_cast<long>(static_cast<VorbisDecoder::State*>(source)->offset);
}

} // namespace

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(Bytes bytes, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty medium";
        return nullptr;
    }
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder());
    decoder->state_ = std::make_unique<State>();
    State& s = *decoder->state_;
    s.bytes = std::move(bytes);
    // There is no close callback: the bytes are released with State.
    ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    int rc = ov_open_callbacks(&s, &s.file, nullptr, 0, callbacks);
    if (rc != 0) {
        error = "not an Ogg Vorbis stream";
        return nullptr;
    }
    // Set only after a successful open, so the destructor clears file on the later failure path
    // but not when opening itself failed.
    s.open = true;
    vorbis_info* info = ov_info(&s.file, -1);
    if (info == nullptr || info->channels < 1) {
        error = "Ogg Vorbis stream without audio";
        return nullptr;
    }
    decoder->rate_ = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&s.file, -1);
    decoder->frames_ = total < 0 ? -1 : static_cast<std::int64_t>(total);
    return decoder;
}

VorbisDecoder::~VorbisDecoder() {
    if (state_ && state_->open) {
        ov_clear(&state_->file);
    }
}

std::size_t VorbisDecoder::read(float* stereo, std::size_t frames) {
    std::size_t done = 0;
    int section = 0;
    // vorbisfile may return fewer frames than asked, so this repeats until the request is full. A
    // short count means the end or an error.
    while (done < frames) {
        float** pcm = nullptr;
        long got = ov_read_float(&state_->file, &pcm,
                                 static_cast<int>(std::min<std::size_t>(frames - done, 4096)), &section);
        if (got == OV_HOLE) {
            continue; // a gap in the data; carry on with what follows
        }
        if (got <= 0) {
            break;
        }
        // Asked again for each piece, since chained streams may change their channel count.
        vorbis_info* info = ov_info(&state_->file, -1);
        int channels = info == nullptr ? 1 : info->channels;
        const float* left = pcm[0];
        // Mono goes to both sides; channels past the second are dropped.
        const float* right = channels > 1 ? pcm[1] : pcm[0];
        float* out = stereo + 2 * done;
        for (long i = 0; i < got; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// On false the mixer marks the looping voice as exhausted.
bool VorbisDecoder::rewind() {
    return ov_pcm_seek(&state_->file, 0) == 0;
}

} // namespace audio::detail

/*
 * Turns queued commands and active playbacks into interleaved stereo, in blocks of at most
 * kBlockFrames. Before each block the command ring is drained; then the bus gains are laid out per
 * frame, and each playback fills envelope_ and adds its voices' samples scaled by both. envelope_
 * and decoded_ are shared scratch, so a playback's voices must be mixed before the next playback
 * overwrites them. Progress goes back as notices stamped from clock_, which moves on once the
 * block is done.
 */
#include "mixer.hpp"

#include <algorithm>
#include <cstring>

namespace audio::detail {

Mixer::Mixer(SpscRing<Command>& commands, SpscRing<Notice>& notices)
    : commands_(commands), notices_(notices) {
    // Room for as many playbacks as Start accepts, so push_back need not allocate during mixing as
    // long as active_ keeps this storage.
    active_.reserve(kMaxPlaybacks);
    busCurrent_.fill(1.0f);
    busTarget_.fill(1.0f);
}

// The ramp is linear and leaves from the current envelope, so a fade begun in the middle of
// another does not jump. From 1 to 0 over 480 frames the step is -1/480.
void Mixer::setFade(Playback& p, float target, std::uint64_t frames) {
    p.envelopeTarget = target;
    if (frames == 0) {
        p.envelope = target;
        p.envelopeStep = 0.0f;
    } else {
        p.envelopeStep = (target - p.envelope) / static_cast<float>(frames);
    }
}

void Mixer::applyCommands() {
    Command c;
    while (commands_.pop(c)) {
        applyCommand(c);
    }
}

void Mixer::applyCommand(const Command& c) {
    auto each = [&](auto&& fn) {
        for (Playback* p : active_) {
            fn(*p);
        }
    };
    // A frozen playback's envelope does not advance, and one already at zero would get a zero
    // step, so neither could finish a fade: both end at once. Marking it finished is enough, since
    // renderPlayback sends the End.
    auto stop = [](Playback& p, std::uint64_t fade) {
        if (p.finished) {
            return;
        }
        if (fade == 0 || p.frozen || p.envelope <= 0.0f) {
            p.finished = true;
            return;
        }
        p.stopping = true;
        p.pausing = false;
        setFade(p, 0.0f, fade);
    };
    switch (c.kind) {
    case Command::Kind::Start:
        // The envelope defaults to 1, so a fade-in has to pull it down to zero first.
        if (c.playback->fadeIn > 0) {
            c.playback->envelope = 0.0f;
            setFade(*c.playback, 1.0f, c.playback->fadeIn);
        }
        if (active_.size() < kMaxPlaybacks) {
            active_.push_back(c.playback);
        } else {
            // No room: it ends at once rather than never (the notice ring outsizes the voice list).
            c.playback->finished = true;
            notices_.push({Notice::Kind::End, c.playback, 0, clock_});
        }
        break;
    case Command::Kind::StopPlaying:
        each([&](Playback& p) {
            if (p.playingId == c.playingId) {
                stop(p, c.fadeFrames);
            }
        });
        break;
    case Command::Kind::StopObject:
        each([&](Playback& p) {
            if (p.object == c.object) {
                stop(p, c.fadeFrames);
            }
        });
        break;
    case Command::Kind::StopBank:
        each([&](Playback& p) {
            if (p.bankSerial == c.key) {
                stop(p, c.fadeFrames);
            }
        });
        break;
    case Command::Kind::Act:
        each([&](Playback& p) {
            if (p.rootKey != c.key || (!c.anyObject && p.object != c.object) || p.finished) {
                return;
            }
            switch (c.action) {
            case ActionKind::Stop:
                stop(p, c.fadeFrames);
                break;
            case ActionKind::Pause:
                if (p.stopping || p.frozen) {
                    break;
                }
                p.pausing = true;
                setFade(p, 0.0f, c.fadeFrames);
                // With no fade the step is zero, and renderPlayback would not see the target being
                // reached, so the freeze happens here.
                if (c.fadeFrames == 0) {
                    p.frozen = true;
                }
                break;
            case ActionKind::Resume:
                // Also takes back a pause that is still fading: caught at 0.5 with a 100-frame
                // fade, the envelope climbs by 0.005 per frame from there.
                if (p.stopping || (!p.frozen && !p.pausing)) {
                    break;
                }
                p.frozen = false;
                p.pausing = false;
                setFade(p, 1.0f, c.fadeFrames);
                break;
            case ActionKind::Play:
                break;
            }
        });
        break;
    case Command::Kind::BusGain:
        // Only the target changes here; renderBlock moves the current gain towards it.
        if (c.bus >= 0 && c.bus < kBusCount) {
            busTarget_[static_cast<std::size_t>(c.bus)] = c.gain;
        }
        break;
    }
}

// Leaves active_ empty, so the mixer no longer refers to these playbacks. A Start still waiting in
// the command ring is not among them.
std::vector<Playback*> Mixer::takeAll() {
    std::vector<Playback*> all;
    all.swap(active_);
    return all;
}

void Mixer::render(float* out, std::size_t frames) {
    while (frames > 0) {
        std::size_t n = std::min(frames, kBlockFrames);
        // Read before the commands are applied, so a bus gain that arrives together with the first
        // Start is in force from that playback's first frame.
        bool idle = active_.empty();
        applyCommands();
        if (idle) {
            busCurrent_ = busTarget_; // nothing was sounding: no glide needed, start at the new levels
        }
        renderBlock(out, n);
        out += 2 * n;
        frames -= n;
    }
}

// Needs 1 to kBlockFrames frames: the glide divides by the count and the scratch arrays hold no
// more.
void Mixer::renderBlock(float* out, std::size_t frames) {
    std::memset(out, 0, sizeof(float) * 2 * frames);
    // Bus gains glide over one block so a volume change does not click.
    std::array<float, kBlockFrames> master{};
    for (std::size_t b = 0; b < static_cast<std::size_t>(kBusCount); ++b) {
        float from = busCurrent_[b];
        float step = (busTarget_[b] - from) / static_cast<float>(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // Counting from i + 1 lands on the target in the block's last frame: from 0 to 1 over
            // 256 frames, the first gets 1/256 and the last gets 1.
            busGain_[b][i] = from + step * static_cast<float>(i + 1);
        }
        busCurrent_[b] = busTarget_[b];
    }
    // Bus 0 is the master. It is left out of the multiplication below, so a voice placed directly
    // on it gets the master gain once.
    master = busGain_[0];
    for (std::size_t b = 1; b < static_cast<std::size_t>(kBusCount); ++b) {
        for (std::size_t i = 0; i < frames; ++i) {
            busGain_[b][i] *= master[i];
        }
    }
    for (std::size_t i = 0; i < active_.size();) {
        if (renderPlayback(*active_[i], out, frames)) {
            ++i;
        } else {
            // The last playback fills the gap and i stays put, so the moved one is still rendered
            // in this block. Order does not matter because the voices are summed.
            active_[i] = active_.back();
            active_.pop_back();
        }
    }
    clock_ += frames;
}

bool Mixer::renderPlayback(Playback& p, float* out, std::size_t frames) {
    if (!p.finished && !p.frozen) {
        std::size_t advance = frames;
        if (p.length != kForever) {
            // position never passes length, because each advance is capped here, so the
            // subtraction cannot wrap.
            advance = static_cast<std::size_t>(std::min<std::uint64_t>(advance, p.length - p.position));
        }
        for (std::size_t i = 0; i < advance; ++i) {
            envelope_[i] = p.envelope;
            if (p.envelopeStep != 0.0f) {
                p.envelope += p.envelopeStep;
                bool reached =
                    p.envelopeStep > 0.0f ? p.envelope >= p.envelopeTarget : p.envelope <= p.envelopeTarget;
                if (reached) {
                    p.envelope = p.envelopeTarget;
                    p.envelopeStep = 0.0f;
                    if (p.envelope <= 0.0f && (p.stopping || p.pausing)) {
                        // Cuts the block short where the fade reaches silence. Nothing later is
                        // decoded, so a paused playback resumes at the very next frame.
                        advance = i + 1;
                        if (p.stopping) {
                            p.finished = true;
                        } else {
                            p.frozen = true;
                        }
                        break;
                    }
                }
            }
        }
        for (Voice& v : p.voices) {
            mixVoice(p, v, out, advance);
        }
        std::uint64_t reach = p.position + advance;
        bool atEnd = p.length != kForever && reach >= p.length;
        // A marker exactly at the end is not below reach, so atEnd releases it: with length 1000
        // and a marker at 1000, the last block reaches 1000 and still sends it.
        while (p.nextMarker < p.markers.size() && (p.markers[p.nextMarker].frame < reach || atEnd)) {
            // A marker held back by a full ring now lies before position; it is stamped with the
            // start of this block.
            std::uint64_t frame = std::max(p.markers[p.nextMarker].frame, p.position);
            std::uint64_t at = clock_ + std::min<std::uint64_t>(frame - p.position, advance);
            if (!notices_.push({Notice::Kind::Marker, &p, static_cast<std::uint32_t>(p.nextMarker), at})) {
                break; // the main thread is behind: try again next block
            }
            ++p.nextMarker;
        }
        p.position = reach;
        // While markers are still unsent the playback stays active with nothing left to advance,
        // and each block tries them again.
        if (atEnd && p.nextMarker == p.markers.size()) {
            p.finished = true;
        }
    }
    if (p.finished) {
        // If the ring is full the playback stays in active_, silent, and End is tried again next
        // block. Once End is pushed, p must not be touched, as the main thread may delete it.
        return !notices_.push({Notice::Kind::End, &p, 0, clock_ + frames});
    }
    return true;
}

// Mixes the overlap of the voice and the block. At position 512 with 256 frames, a voice starting
// at 600 gives offset 88 and count 168. The decoder is read strictly in sequence, without seeking
// to from.
void Mixer::mixVoice(const Playback& p, Voice& v, float* out, std::size_t frames) {
    if (v.exhausted || !v.decoder) {
        return;
    }
    std::uint64_t from = std::max(v.start, p.position);
    std::uint64_t to = std::min(v.end, p.position + frames);
    if (from >= to) {
        return;
    }
    std::size_t offset = static_cast<std::size_t>(from - p.position);
    std::size_t count = static_cast<std::size_t>(to - from);
    std::size_t got = 0;
    while (got < count) {
        std::size_t n = v.decoder->read(decoded_.data() + 2 * got, count - got);
        if (n == 0) {
            // A loop goes on filling the same block from the medium's beginning, so there is no
            // gap at the seam.
            if (!v.loop || !v.decoder->rewind()) {
                v.exhausted = true;
                break;
            }
            // A medium that yields nothing even after a rewind must not spin.
            n = v.decoder->read(decoded_.data() + 2 * got, count - got);
            if (n == 0) {
                v.exhausted = true;
                break;
            }
        }
        got += n;
    }
    const float* bus = busGain_[static_cast<std::size_t>(v.bus)].data();
    for (std::size_t j = 0; j < got; ++j) {
        std::uint64_t frame = from + j;
        float gain = v.gain * envelope_[offset + j] * bus[offset + j];
        if (v.fadeIn > 0 && frame - v.start < v.fadeIn) {
            gain *= static_cast<float>(frame - v.start) / static_cast<float>(v.fadeIn);
        }
        // Reaches zero on the voice's last frame: a fadeOut of 4 gives 0.75, 0.5, 0.25, 0. An
        // endless voice has no end to count back from.
        if (v.fadeOut > 0 && v.end != kForever && v.end - frame <= v.fadeOut) {
            gain *= static_cast<float>(v.end - frame - 1) / static_cast<float>(v.fadeOut);
        }
        out[2 * (offset + j)] += decoded_[2 * j] * gain;
        out[2 * (offset + j) + 1] += decoded_[2 * j + 1] * gain;
    }
}

} // namespace audio::detail

/*
 * Flattens a tree of structures into voices and markers placed in frames from the playback's
 * start. resolveAt picks the handling by kind and recurses through switches, random picks and
 * timeline clips until it reaches sounds, which append the voices. Offsets and gains are passed
 * down, lengths come back up, and a timeline then trims what each of its clips appended. A length
 * of 0 means that branch has nothing to play.
 */
#include "resolver.hpp"

#include <algorithm>
#include <cmath>

namespace audio::detail {

namespace {

// 0 dB gives 1, -20 dB gives 0.1. Gains multiply where decibels would add.
float dbToGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

std::uint64_t resolveAt(const Structure& s, std::uint64_t offset, float gain, ResolveContext& cx,
                        Playback& out);

// Appends one voice and returns its length, or logs a warning and returns 0 with out untouched, so
// the rest of the structure still plays.
std::uint64_t resolveSound(const Structure& s, std::uint64_t offset, float gain, ResolveContext& cx,
                           Playback& out) {
    Bytes bytes = cx.findMedia(s.media);
    if (!bytes) {
        cx.log.once(LogLevel::Warning, "media", s.media,
                    "Audio: media \"" + s.media + "\" of \"" + s.name + "\" is not in any loaded package");
        return 0;
    }
    std::string error;
    auto decoder = VorbisDecoder::open(bytes, error);
    // The mixer does not resample, so a medium at another rate would play at the wrong speed and
    // pitch. Dropping the decoder leads to the shared warning below.
    if (decoder && decoder->rate() != kSampleRate) {
        error = "sampled at " + std::to_string(decoder->rate()) + " Hz, not 48000 Hz";
        decoder.reset();
    } else if (decoder && decoder->frames() <= 0) {
        error = "has no length";
        decoder.reset();
    }
    if (!decoder) {
        cx.log.once(LogLevel::Warning, "media", s.media, "Audio: media \"" + s.media + "\": " + error);
        return 0;
    }
    Voice v;
    v.start = offset;
    std::uint64_t length = s.loop ? kForever : static_cast<std::uint64_t>(decoder->frames());
    // kForever is the largest 64-bit value; adding an offset to it would wrap round to a small
    // end.
    v.end = length == kForever ? kForever : offset + length;
    v.gain = gain;
    v.bus = static_cast<int>(s.bus);
    v.loop = s.loop;
    v.decoder = std::move(decoder);
    out.voices.push_back(std::move(v));
    return length;
}

// Gives null for a name the bank does not have; callers skip it or treat it as silence.
const Structure* child(const ResolveContext& cx, const std::string& name) {
    auto it = cx.bank.structures.find(name);
    return it == cx.bank.structures.end() ? nullptr : &it->second;
}

std::uint64_t resolveTimeline(const Structure& s, std::uint64_t offset, float gain, ResolveContext& cx,
                              Playback& out) {
    std::uint64_t length = secondsToFrames(s.length);
    if (s.length <= 0.0) {
        // No length given: the end of the last clip that has one.
        for (const Clip& clip : s.clips) {
            // Clips at 0 s lasting 2 s and at 1.5 s lasting 1 s give a timeline of 2.5 s.
            if (clip.duration) {
                length = std::max(length, secondsToFrames(clip.time + *clip.duration));
            }
        }
    }
    std::uint64_t timelineEnd = offset + length;
    for (const Clip& clip : s.clips) {
        const Structure* target = child(cx, clip.target);
        if (target == nullptr) {
            continue;
        }
        std::uint64_t clipStart = offset + secondsToFrames(clip.time);
        if (clipStart >= timelineEnd) {
            continue;
        }
        // Whatever is appended past these two counts belongs to this clip, nested structures
        // included, so the trimming below leaves earlier clips alone.
        std::size_t firstVoice = out.voices.size();
        std::size_t firstMarker = out.markers.size();
        std::uint64_t natural = resolveAt(*target, clipStart, gain * dbToGain(clip.volumeDb), cx, out);
        // A given duration wins, a loop without one fills the timeline, and anything else runs its
        // natural length.
        std::uint64_t clipEnd = clip.duration         ? clipStart + secondsToFrames(*clip.duration)
                                : natural == kForever ? timelineEnd
                                                      : clipStart + natural;
        clipEnd = std::min(clipEnd, timelineEnd);
        for (std::size_t i = firstVoice; i < out.voices.size(); ++i) {
            Voice& v = out.voices[i];
            // A nested voice that starts after the cut ends up with its end before its start;
            // mixVoice finds no overlap and skips it.
            v.end = std::min(v.end, clipEnd);
            // Clip fades touch only voices lying on the clip's own edges. A voice that ends before
            // clipEnd gets no fade-out, and a longer fade set by a nested clip is kept.
            if (v.start == clipStart) {
                v.fadeIn = std::max(v.fadeIn, secondsToFrames(clip.fadeIn));
            }
            if (v.end == clipEnd) {
                v.fadeOut = std::max(v.fadeOut, secondsToFrames(clip.fadeOut));
            }
        }
        // Markers of a nested timeline that fall after the clip is cut off never come.
        out.markers.erase(std::remove_if(out.markers.begin() + static_cast<std::ptrdiff_t>(firstMarker),
                                         out.markers.end(),
                                         [&](const PlaybackMarker& m) { return m.frame > clipEnd; }),
                          out.markers.end());
    }
    for (const TimelineMarker& m : s.markers) {
        // A marker placed past the end is pulled back to it, so it is still reported when the
        // timeline finishes.
        out.markers.push_back({std::min(offset + secondsToFrames(m.time), timelineEnd), m.label});
    }
    return length;
}

std::uint64_t resolveAt(const Structure& s, std::uint64_t offset, float gain, ResolveContext& cx,
                        Playback& out) {
    gain *= dbToGain(s.volumeDb);
    switch (s.kind) {
    case StructureKind::Sound:
        return resolveSound(s, offset, gain, cx, out);
    case StructureKind::Switch: {
        std::string state = cx.switchState(s.group);
        auto it = s.childByState.find(state.empty() ? s.defaultState : state);
        // A state without a child of its own falls back to the default, just as an empty state
        // does.
        if (it == s.childByState.end()) {
            it = s.childByState.find(s.defaultState);
        }
        if (it == s.childByState.end()) {
            return 0; // no child for this state: silence, and the event ends at once
        }
        const Structure* c = child(cx, it->second);
        return c == nullptr ? 0 : resolveAt(*c, offset, gain, cx, out);
    }
    case StructureKind::Random: {
        std::size_t count = s.children.size();
        std::size_t pick = 0;
        auto last = cx.lastRandomChild.find(s.name);
        if (count > 1) {
            // A remembered index is ignored if it no longer fits the list. Otherwise one value
            // fewer is drawn and those from the last pick upwards shift by one: with 4 children
            // and last 1, draws 0, 1, 2 become 0, 2, 3, all equally likely.
            bool avoid = last != cx.lastRandomChild.end() && last->second < count;
            std::uniform_int_distribution<std::size_t> dist(0, avoid ? count - 2 : count - 1);
            pick = dist(cx.random);
            if (avoid && pick >= last->second) {
                ++pick; // skip the child played last time
            }
        }
        cx.lastRandomChild[s.name] = pick;
        const Structure* c = child(cx, s.children[pick]);
        return c == nullptr ? 0 : resolveAt(*c, offset, gain, cx, out);
    }
    case StructureKind::Timeline:
        return resolveTimeline(s, offset, gain, cx, out);
    }
    return 0;
}

} // namespace

std::uint64_t resolveStructure(const Structure& structure, ResolveContext& context, Playback& out) {
    std::uint64_t length = resolveAt(structure, 0, 1.0f, context, out);
    // The mixer walks the markers with a single forward index, so they must be in frame order. The
    // stable sort keeps markers on the same frame in the order they were added.
    std::stable_sort(out.markers.begin(), out.markers.end(),
                     [](const PlaybackMarker& a, const PlaybackMarker& b) { return a.frame < b.frame; });
    out.length = length;
    return length;
}

} // namespace audio::detail

/*
 * Hashes event names into 32-bit ids that ignore ASCII case, and maps call kinds to fixed text
 * labels.
 */
#include "audio/event_id.hpp"

namespace audio {

// A 32-bit FNV-1 hash: it multiplies first and xors the byte in after, so swapping the two steps
// would change the ids. An empty name returns the starting value.
EventId eventIdFromName(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Folds ASCII capitals only, whatever the locale: 'A' (65) becomes 65 - 65 + 97 = 'a', so
        // "Play" and "play" share an id.
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        }
        hash *= 16777619u;
        hash ^= byte;
    }
    return hash;
}

std::string_view callKindName(CallKind kind) {
    switch (kind) {
    case CallKind::Post:
        return "post";
    case CallKind::Stop:
        return "stop";
    case CallKind::Switch:
        return "switch";
    case CallKind::Parameter:
        return "parameter";
    case CallKind::LoadBank:
        return "load bank";
    case CallKind::UnloadBank:
        return "unload bank";
    case CallKind::LoadPackage:
        return "load package";
    case CallKind::AddBasePath:
        return "add base path";
    case CallKind::Suspend:
        return "suspend";
    case CallKind::WakeUp:
        return "wake up";
    case CallKind::RegisterObject:
        return "register object";
    case CallKind::UnregisterObject:
        return "unregister object";
    case CallKind::DefaultListener:
        return "default listener";
    case CallKind::Marker:
        return "marker";
    case CallKind::EndOfEvent:
        return "end of event";
    }
    // Reached when the value matches none of the cases.
    return "?";
}

} // namespace audio

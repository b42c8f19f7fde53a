#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace audio {

// A scene object as the engine knows it: any 64-bit id the application chooses (0 is "no object").
using ObjectId = std::uint64_t;
// Returned by a post; 0 means nothing could be played.
using PlayingId = std::uint32_t;
// Numeric event id: explicit in the bank or the hash of the name (see event_id.hpp).
using EventId = std::uint32_t;

inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;

enum class LogLevel { Debug, Info, Warning, Error };
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Which callbacks a post asks for; combine with |.
enum CallbackFlags : std::uint32_t {
    kCallbackNone = 0,
    kCallbackEndOfEvent = 1u << 0,
    kCallbackMarker = 1u << 1,
};

enum class CallbackKind { Marker, EndOfEvent };

struct CallbackInfo {
    CallbackKind kind = CallbackKind::EndOfEvent;
    PlayingId playingId = 0;
    ObjectId object = 0;
    std::uint64_t cookie = 0;
    std::string label;     // the marker's label; empty for the end of event
    double position = 0.0; // seconds into the playing event when it happened
};

using Callback = std::function<void(const CallbackInfo&)>;

// One line of the capture log: every call the application makes, plus the callbacks it was sent.
enum class CallKind {
    Post,
    Stop,
    Switch,
    Parameter,
    LoadBank,
    UnloadBank,
    LoadPackage,
    AddBasePath,
    Suspend,
    WakeUp,
    RegisterObject,
    UnregisterObject,
    DefaultListener,
    Marker,
    EndOfEvent,
};

std::string_view callKindName(CallKind kind);

struct CaptureEntry {
    double time = 0.0; // the engine's clock (sum of advance() steps), seconds
    std::string objectName;
    CallKind kind = CallKind::Post;
    std::string name;  // event, switch group, parameter, bank or package
    std::string value; // state, parameter value, fade in ms, marker label ...
    PlayingId playingId = 0;
};

} // namespace audio

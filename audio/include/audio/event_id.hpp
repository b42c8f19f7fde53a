#pragma once

#include "audio/types.hpp"

#include <string_view>

namespace audio {

// The id of an event that the bank gives no explicit id: 32-bit FNV-1 (multiply, then xor) of the
// name in ASCII lower case, so "Play_Music" and "play_music" are the same event.
EventId eventIdFromName(std::string_view name);

} // namespace audio

#pragma once
// The persistent host of the download routines: the object "CoroutineLoader", which survives
// scene changes so a download goes on while the user moves between scenes.

#include "engine/component.hpp"

#include <string_view>

namespace content {

inline constexpr std::string_view CoroutineLoaderObjectName = "CoroutineLoader";

class CoroutineLoader : public engine::Component {
public:
    // The host in the running world: found by name, or created (marked to survive scene changes).
    // Null when no world exists.
    static CoroutineLoader* GetOrCreate();
};

} // namespace content

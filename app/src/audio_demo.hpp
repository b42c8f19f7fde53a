#pragma once
// Plays the audio engine's demo piece through the launcher, so a person can hear the engine work.

#include "engine/engine.hpp"

#include <filesystem>

namespace app {

class AudioDemo : public engine::Component {
public:
    void start() override;

private:
    bool ended_ = false;
};

// Loads the demo package that the build lays into the built content (its demo/ folder); false
// (logged) when it is missing or unreadable.
bool prepareAudioDemo(const std::filesystem::path& folder);

} // namespace app

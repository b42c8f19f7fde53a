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

// Builds the demo package into the folder and loads it; false (logged) when it cannot.
bool prepareAudioDemo(const std::filesystem::path& folder);

} // namespace app

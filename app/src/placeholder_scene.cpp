#include "placeholder_scene.hpp"

#include <cstdio>

namespace app {

void PlaceholderScene::start() {
    engine::Log::info(m_greeting);
    untilReport_ = m_reportEverySeconds;
}

void PlaceholderScene::update() {
    untilReport_ -= engine::Time::deltaTime();
    if (untilReport_ <= 0) {
        untilReport_ = m_reportEverySeconds;
        char line[96];
        std::snprintf(line, sizeof line, "Running for %.0f s (%llu frames)", engine::Time::time(),
                      static_cast<unsigned long long>(engine::Time::frameCount()));
        engine::Log::info(line);
    }
}

} // namespace app

#pragma once
// The first scene until the real home scene exists: says that the application runs and how long.

#include "engine/engine.hpp"

namespace app {

class PlaceholderScene : public engine::Component {
public:
    std::string m_greeting = "Ulo is running";
    float m_reportEverySeconds = 10;

    void start() override;
    void update() override;

    static void reflect(engine::TypeBuilder<PlaceholderScene>& t) {
        t.field("m_greeting", &PlaceholderScene::m_greeting)
            .field("m_reportEverySeconds", &PlaceholderScene::m_reportEverySeconds);
    }

private:
    float untilReport_ = 0;
};

} // namespace app

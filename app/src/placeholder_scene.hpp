#pragma once
// The first scene until the real home scene exists: says that the application runs and how long,
// offers a button per travel that requests the travel's map through the loading scene, and dims
// under the veil when left alone.

#include "engine/engine.hpp"
#include "shell/base_scene.hpp"

namespace app {

class PlaceholderScene : public shell::BaseScene {
public:
    std::string m_greeting = "Ulo is running";
    float m_reportEverySeconds = 10;
    engine::Handle<engine::SceneObject> m_networkMessage; // shown after a download lost its network

    void awake() override;
    void start() override;
    void update() override;
    void RequestTravelMap(int travelIndex);

    static void reflect(engine::TypeBuilder<PlaceholderScene>& t) {
        reflectBaseScene(t);
        t.field("m_greeting", &PlaceholderScene::m_greeting)
            .field("m_reportEverySeconds", &PlaceholderScene::m_reportEverySeconds)
            .field("m_networkMessage", &PlaceholderScene::m_networkMessage)
            .operation("RequestTravelMap", &PlaceholderScene::RequestTravelMap);
    }

private:
    float untilReport_ = 0;
};

} // namespace app

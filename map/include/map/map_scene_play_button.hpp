#pragma once
// The play button of a travel map: asks the map to play, and sounds its click unless the play
// could not go ahead for want of a network.

#include "engine/engine.hpp"

namespace map {

class MapScenePlayButton : public engine::Component {
public:
    void OnClickWithValidation();
    bool IsClickValid() const;

    static void reflect(engine::TypeBuilder<MapScenePlayButton>& t) {
        t.operation("OnClickWithValidation", &MapScenePlayButton::OnClickWithValidation);
    }

protected:
    void awake() override;
    void onDestroy() override;
};

// True while the map's path reveal runs (selection and play wait for it).
bool PathRevealRunning();

} // namespace map

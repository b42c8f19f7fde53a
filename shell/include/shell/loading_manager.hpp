#pragma once
// The controller of "LoadingScene": makes sure the content the requested scene needs is on the
// device (a travel's first half before its map, a timer soundscape's full package before its
// meditation), turns the loading titles and shows the download percentage meanwhile, then fades
// out and opens the target, or goes back where the user came from when the content could not be
// made ready.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <array>
#include <string>

namespace shell {

class LoadingManager : public engine::Component {
public:
    engine::Handle<engine::Image> m_fadeoutscreen;
    engine::Handle<engine::SceneObject> m_assetShownMainToMap;
    std::array<engine::Handle<engine::SceneObject>, 7> m_nameOfTravelArray{};
    engine::Handle<engine::Text> m_titleText;
    engine::Handle<engine::Text> m_percentageText;
    std::array<std::string, 3> m_titles{};
    int m_titleIndex = 0;
    float m_accum = 0;
    bool isAmorceOnly = false;

    void LoadSceneImmediate();
    void LoadPreviousSceneImmediate();

    // The package whose progress the percentage shows: the one being waited for.
    const std::string& waitedDlcId() const { return waitedDlcId_; }

    void update() override;

    static void reflect(engine::TypeBuilder<LoadingManager>& t) {
        t.field("m_fadeoutscreen", &LoadingManager::m_fadeoutscreen)
            .field("m_assetShownMainToMap", &LoadingManager::m_assetShownMainToMap)
            .field("m_nameOfTravelArray", &LoadingManager::m_nameOfTravelArray)
            .field("m_titleText", &LoadingManager::m_titleText)
            .field("m_percentageText", &LoadingManager::m_percentageText)
            .field("m_titles", &LoadingManager::m_titles)
            .operation("LoadSceneImmediate", &LoadingManager::LoadSceneImmediate)
            .operation("LoadPreviousSceneImmediate", &LoadingManager::LoadPreviousSceneImmediate);
    }

protected:
    void start() override;
    void onApplicationFocus(bool hasFocus) override;

private:
    engine::Routine LoadingNexScreen();
    void fadeOutAndLeave(bool failed);

    std::string waitedDlcId_;
};

// The percentage text: the progress truncated to a whole number, then the advice lines.
std::string LoadingPercentageText(float percent);

} // namespace shell

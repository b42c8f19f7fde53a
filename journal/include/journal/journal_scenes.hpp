#pragma once
// The three journal scenes of a travel: the in-game journal shown after a validated drawing (with
// the notebook advice the first time), the travel journal opened from the map, and the drawings
// library. None dims the screen when idle; each fades in when it starts and out before it leaves.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "settings/analytics_reporter.hpp"
#include "shell/base_scene.hpp"

namespace journal {

inline constexpr const char* NoteBookAdvicePlayEvent = "Play_Switch_Voyage_01_Note_Book_Activity";
inline constexpr const char* NoteBookAdviceStopEvent = "Stop_Switch_Voyage_01_Note_Book_Activity";

// What the three share: the reporter, the fade image, leaving for home or the map.
class JournalSceneBase : public shell::BaseScene {
public:
    engine::Handle<settings::AnalyticsReporter> googleAnalytics;
    engine::Handle<engine::Image> m_fadeoutscreen;

    void OnHomeBtn() { OnLoadMainSceneRequest(); }
    void OnMapBtn() { OnLoadMapSceneRequest(); }
    void OnLoadMainSceneRequest();
    void OnLoadMapSceneRequest();
    static void LoadMainScene();
    static void LoadMapScene();
    void HideFadePanel();

    template <class T>
    static void reflectJournalScene(engine::TypeBuilder<T>& t) {
        reflectBaseScene(t);
        t.field("googleAnalytics", &JournalSceneBase::googleAnalytics)
            .field("m_fadeoutscreen", &JournalSceneBase::m_fadeoutscreen)
            .operation("OnHomeBtn", &JournalSceneBase::OnHomeBtn)
            .operation("OnMapBtn", &JournalSceneBase::OnMapBtn)
            .operation("OnLoadMainSceneRequest", &JournalSceneBase::OnLoadMainSceneRequest)
            .operation("OnLoadMapSceneRequest", &JournalSceneBase::OnLoadMapSceneRequest)
            .operation("HideFadePanel", &JournalSceneBase::HideFadePanel);
    }

protected:
    void showOpaque();
    void fadeIn(const char* screenName);

protected:
    void fadeOutThen(void (*request)());

private:
    engine::Tween fade_;
};

class TravelJournalInGameScene : public JournalSceneBase {
public:
    static void reflect(engine::TypeBuilder<TravelJournalInGameScene>& t) { reflectJournalScene(t); }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

class TravelJournalScene : public JournalSceneBase {
public:
    static void reflect(engine::TypeBuilder<TravelJournalScene>& t) { reflectJournalScene(t); }

protected:
    void awake() override;
    void start() override;
};

// Opened from the timer scene, its way back leads to the timer rather than to the map.
class DrawingsLibraryScene : public JournalSceneBase {
public:
    engine::Handle<engine::Text> m_backLabel; // says where the way back leads

    // Back to where the library was opened from: the timer scene, else the travel's map.
    void OnBackBtn();
    bool openedFromTimer() const { return fromTimer_; }

    static void reflect(engine::TypeBuilder<DrawingsLibraryScene>& t) {
        reflectJournalScene(t);
        t.field("m_backLabel", &DrawingsLibraryScene::m_backLabel)
            .operation("OnBackBtn", &DrawingsLibraryScene::OnBackBtn);
    }

protected:
    void awake() override;
    void start() override;

private:
    bool fromTimer_ = false;
};

} // namespace journal

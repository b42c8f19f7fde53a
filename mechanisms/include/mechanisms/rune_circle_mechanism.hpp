#pragma once
// The set piece shared by the sword in the stone and the bear spirit: a button at the heart of a
// circle of seven marks, one per step of the travel, each lit in its own colour once its step was
// played. It plays a short piece when the user comes back from a step played for the first time,
// a longer one after the seventh step, and opens the circle when the button is tapped. Everything
// it shows is derived from the progress each time; it keeps nothing across scenes.
//
// The marks, their icons, colours and pop sequences are the map scene's (m_runes, m_iconsRunes,
// m_rune1Color..., myScale); the mechanism registers its circle and itself with the map at start.

#include "engine/engine.hpp"
#include "services/sound.hpp"

#include <array>
#include <string>
#include <string_view>

namespace map {
class MapScene;
}

namespace mechanisms {

class RuneCircleMechanism : public engine::Component {
public:
    static constexpr int StartOrder = 100; // after the map has made its own selection and title
    static constexpr int MarkCount = 7;

    std::string m_titleFirstLine;
    std::string m_titleSecondLine;
    std::string m_titleFirstLineExHolding;
    std::string m_titleSecondLineExHolding;
    // Playing ids of the seven mark sounds (slot N-1 for mark N).
    std::array<services::PlayingId, MarkCount> m_playingSound{};

    // Title choice when the button is selected.
    void IsSelected();
    // The button's tap: opens the circle and pops the furthest mark (or all of them).
    void OnButtonTapped();
    // What the map shows when it starts.
    void ShowAndHide();
    void ShowCircleAndButton();
    void HideCircleAndButton();
    // The unlocked picture in place of the locked one.
    void ShowUnlockedPicture();
    void popRune(int runeIndex);
    void colorRune(int runeIndex, bool isTransparent);
    void playRuneSoundFx(int runeIndex);
    void endOfRuneAnimation(int runeIndex);
    void StopAllRuneSounds();
    void StopActivation();

    void update() override;

    bool circleShown() const;
    float clickTimer() const { return m_clickTimer; }
    services::PlayingId activationPlayingId() const { return m_playingActivationMagicAfter7thStep; }

    // What differs between the two set pieces.
    struct Piece {
        int travel;
        std::string_view openEvent;
        std::string_view closeEvent;
        std::string_view activationEvent;
        std::array<std::string_view, MarkCount> markEvents;
        float popGrowSeconds;  // the last part of a pop: back to full size
        float returnMarkAlpha; // fade-in of the marks and icons on the first return from a step
        float returnIconAlpha;
        float returnFadeSeconds;
        bool closingAlwaysHides; // the closing routine hides the circle whatever happened
        engine::Handle<engine::SceneObject> map::MapScene::*mapCircle;
        engine::Handle<engine::Component> map::MapScene::*mapMechanism;
    };

protected:
    explicit RuneCircleMechanism(const Piece& piece) : piece_(piece) {}

    void start() override;

    engine::Routine hideCircle();
    engine::Routine BackFromInGame(int lastMedPlayed);
    engine::Routine popAfterPlaying7thStep();
    engine::Routine popAfterPlaying7thStepWhenClicked();

    // Scene editor values, reflected under each set piece's own names.
    engine::Handle<engine::SceneObject> m_circle;
    engine::Handle<engine::SceneObject> m_button;
    engine::Handle<engine::SceneObject> m_lockedImage;
    engine::Handle<engine::SceneObject> m_unlockedImage;

    float m_clickTimer = -1;
    float m_timerDuration = 1;
    services::PlayingId m_playingActivationMagicAfter7thStep = 0;

    template <class T>
    static void reflectCommon(engine::TypeBuilder<T>& t) {
        t.field("m_titleFirstLine", &T::m_titleFirstLine)
            .field("m_titleSecondLine", &T::m_titleSecondLine)
            .field("m_titleFirstLineExHolding", &T::m_titleFirstLineExHolding)
            .field("m_titleSecondLineExHolding", &T::m_titleSecondLineExHolding)
            .operation("IsSelected", &T::IsSelected)
            .operation("popRune", &T::popRune)
            .operation("StopAllRuneSounds", &T::StopAllRuneSounds)
            .executionOrder(StartOrder);
    }

private:
    int playCount(int step) const;
    int firstUnplayedStep() const;
    int reachedStep() const;
    void lightPlayedRunes() const;
    void prepareFadeIn(int litBelow) const;
    void fadeIn(float markAlpha, float iconAlpha, float seconds) const;
    void popAll();
    void postActivationIfShown();
    void setCircleShown(bool shown) const;
    void setTitle(bool unlocked) const;
    bool anyPopPlaying() const;

    const Piece& piece_;
};

} // namespace mechanisms

/*
 * Runs a circle of seven marks on the map, one for each step of a travel, with its button,
 * pictures, title and sounds. start() registers the circle with the map and lets ShowAndHide()
 * choose between hiding it and playing a return animation; a tap opens it again through
 * OnButtonTapped(). Both ways end in routines that pop marks, post sounds and close the circle
 * after a delay. Marks and pop slots live in the map scene, play counts in the game manager, and
 * piece_ holds what differs from one circle to another.
 */
#include "mechanisms/rune_circle_mechanism.hpp"

#include "core/game_manager.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "map/map_scene.hpp"

namespace mechanisms {

namespace {

constexpr float CloseAfterSeconds = 4;
constexpr float CloseEventLeadSeconds = 0.5f;
constexpr float AlwaysHideAfterSeconds = 1.5f;
constexpr float CircleAlpha = 0.7f;
constexpr float CircleFadeSeconds = 0.5f;
constexpr float SeventhMarkAlpha = 1;
constexpr float SeventhIconAlpha = 0.65f;
constexpr float SeventhFadeSeconds = 0.5f;
constexpr engine::Color White{1, 1, 1, 1};

core::GameManager& game() {
    return core::GameManager::Instance();
}

engine::Graphic* graphicOf(const engine::Handle<engine::SceneObject>& object) {
    return object ? object->getComponent<engine::Graphic>() : nullptr;
}

void setColor(const engine::Handle<engine::SceneObject>& object, engine::Color color) {
    if (engine::Graphic* g = graphicOf(object)) {
        g->setColor(color);
    }
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

void fade(const engine::Handle<engine::SceneObject>& object, float alpha, float seconds) {
    if (engine::Graphic* g = graphicOf(object)) {
        engine::tween::fade(*g, alpha, seconds);
    }
}

// The index is not checked here: callers must have passed it through validRune().
engine::Color runeColor(const map::MapScene& map, int index) {
    const engine::Color* colors[] = {&map.m_rune1Color, &map.m_rune2Color, &map.m_rune3Color,
                                     &map.m_rune4Color, &map.m_rune5Color, &map.m_rune6Color,
                                     &map.m_rune7Color};
    return *colors[index];
}

bool validRune(int index) {
    return index >= 0 && index < RuneCircleMechanism::MarkCount;
}

} // namespace

// --- life cycle --------------------------------------------------------------------------------------

void RuneCircleMechanism::start() {
    m_playingSound.fill(0);
    if (map::MapScene* map = map::MapScene::Instance()) {
        // Registered before ShowAndHide(), because circleShown() reads the circle back through the
        // map.
        map->*piece_.mapCircle = m_circle;
        map->*piece_.mapMechanism = engine::Handle<engine::Component>(this);
    }
    // The button is hidden only while this travel is selected and its first step has not been
    // played.
    if (game().m_currentSelectedTravel != piece_.travel || playCount(0) != 0) {
        setActive(m_button, true);
    } else {
        HideCircleAndButton();
    }
    ShowAndHide();
    // Cleared after ShowAndHide(), which reads it to tell a return from a step from a plain visit
    // to the map.
    game().m_backFromIngame = false;
}

void RuneCircleMechanism::update() {
    // Left to run below zero; taps only test whether it is still positive.
    m_clickTimer -= engine::Time::deltaTime();
}

// --- progress ----------------------------------------------------------------------------------------

int RuneCircleMechanism::playCount(int step) const {
    return game().GetTravelStepPlayCount(piece_.travel, step);
}

int RuneCircleMechanism::firstUnplayedStep() const {
    // The first gap counts, whatever lies beyond it: play counts 1, 0, 2 give step 1. MarkCount
    // stands for a travel with no gap.
    for (int step = 0; step < MarkCount; ++step) {
        if (playCount(step) == 0) {
            return step;
        }
    }
    return MarkCount;
}

int RuneCircleMechanism::reachedStep() const {
    const int first = firstUnplayedStep();
    // Play counts 1, 1, 0 give step 1. Both nothing played and everything played give -1, so
    // callers that must tell them apart also look at firstUnplayedStep().
    return first < MarkCount ? first - 1 : -1;
}

// --- what the map shows --------------------------------------------------------------------------------

void RuneCircleMechanism::ShowAndHide() {
    if (game().m_currentSelectedTravel != piece_.travel) {
        return;
    }
    lightPlayedRunes();
    const bool back = game().m_backFromIngame;
    const int first = firstUnplayedStep();
    const int reached = reachedStep();
    // The long finale plays only on the return from the last step's first play; a second play
    // makes the count 2 and takes the paths below.
    if (game().m_currentSelectedStep == MarkCount - 1 && playCount(MarkCount - 1) == 1 && back) {
        startRoutine(popAfterPlaying7thStep());
        return;
    }
    // The last step played is the furthest one reached. Its first play, on return, earns the
    // animation; otherwise the circle stays hidden.
    if (reached == game().getLastMeditationPlayed(piece_.travel)) {
        if (reached != -1 && playCount(reached) == 1 && back) {
            startRoutine(BackFromInGame(reached));
        } else {
            setCircleShown(false);
        }
        return;
    }
    setCircleShown(false);
    if (first == MarkCount) {
        ShowUnlockedPicture();
    }
}

void RuneCircleMechanism::ShowCircleAndButton() {
    setCircleShown(true);
    setActive(m_button, true);
}

void RuneCircleMechanism::HideCircleAndButton() {
    setCircleShown(false);
    setActive(m_button, false);
}

void RuneCircleMechanism::ShowUnlockedPicture() {
    setActive(m_lockedImage, false);
    setActive(m_unlockedImage, true);
}

bool RuneCircleMechanism::circleShown() const {
    const map::MapScene* map = map::MapScene::Instance();
    // The map's handle takes precedence while a map exists, whereas setCircleShown() acts on this
    // object's own circle; start() makes the two the same.
    const engine::Handle<engine::SceneObject>& circle = map ? map->*piece_.mapCircle : m_circle;
    return circle && circle->activeSelf();
}

void RuneCircleMechanism::setCircleShown(bool shown) const {
    setActive(m_circle, shown);
}

void RuneCircleMechanism::setTitle(bool unlocked) const {
    if (map::MapScene* map = map::MapScene::Instance()) {
        if (unlocked) {
            map->SetTitleText(m_titleFirstLineExHolding, m_titleSecondLineExHolding);
        } else {
            map->SetTitleText(m_titleFirstLine, m_titleSecondLine);
        }
    }
}

// --- the marks -----------------------------------------------------------------------------------------

void RuneCircleMechanism::lightPlayedRunes() const {
    for (int step = 0; step < MarkCount; ++step) {
        if (playCount(step) > 0) {
            // The cast is sound because colorRune() changes graphics held by the map and no member
            // of this object.
            const_cast<RuneCircleMechanism*>(this)->colorRune(step, false);
        }
    }
}

void RuneCircleMechanism::colorRune(int runeIndex, bool isTransparent) {
    const map::MapScene* map = map::MapScene::Instance();
    if (!map || !validRune(runeIndex)) {
        return;
    }
    const engine::Color c = runeColor(*map, runeIndex);
    // The transparent form keeps the mark's colour and clears only its alpha, so a later fade
    // brings the colour up.
    setColor(map->m_runes[static_cast<std::size_t>(runeIndex)], isTransparent ? c.withAlpha(0) : c);
}

void RuneCircleMechanism::popRune(int runeIndex) {
    map::MapScene* map = map::MapScene::Instance();
    if (!map || !validRune(runeIndex)) {
        return;
    }
    const auto i = static_cast<std::size_t>(runeIndex);
    const engine::Handle<engine::SceneObject>& rune = map->m_runes[i];
    if (!rune) {
        return;
    }
    // The pop starts white at full size, shrinks to nothing in one second, takes its colour while
    // it has no size, then grows back over popGrowSeconds. The change of colour is thus never seen
    // as a jump.
    setColor(rune, White);
    rune->transform().localScale = engine::Vec3::one();
    // A new pop replaces the slot's sequence; an older one there is left to the tap that kills it.
    const engine::Handle<RuneCircleMechanism> self(this);
    engine::Tween pop = engine::tween::sequence(engine::Handle<engine::Object>(rune));
    // The callbacks hold a handle, not a bare pointer, since the tween is bound to the mark and
    // may outlive this component.
    pop.appendCallback([self, runeIndex] {
           if (self) {
               self->playRuneSoundFx(runeIndex);
           }
       })
        .append(engine::tween::scale(*rune, 1.0f, 0))
        .append(engine::tween::scale(*rune, 0.0f, 1).onComplete([self, runeIndex] {
            if (self) {
                self->endOfRuneAnimation(runeIndex);
            }
        }))
        .append(engine::tween::scale(*rune, 1.0f, piece_.popGrowSeconds));
    // Kept in the map so that a tap or the circle's closing button can kill it and anyPopPlaying()
    // can see it.
    map->myScale[i] = pop;
}

void RuneCircleMechanism::playRuneSoundFx(int runeIndex) {
    // Marks pop silently when the circle is hidden, and also once the seventh step has been
    // played, when the activation sound accompanies them instead.
    if (!validRune(runeIndex) || !circleShown() || playCount(MarkCount - 1) != 0) {
        return;
    }
    m_playingSound[static_cast<std::size_t>(runeIndex)] =
        services::Sound::postEvent(piece_.markEvents[static_cast<std::size_t>(runeIndex)], object());
}

void RuneCircleMechanism::endOfRuneAnimation(int runeIndex) {
    // Reached at the end of the shrink, not of the whole pop: the mark still has to grow back.
    colorRune(runeIndex, false);
}

void RuneCircleMechanism::StopAllRuneSounds() {
    for (services::PlayingId& id : m_playingSound) {
        // A zero id means that nothing was posted for this mark.
        if (id != 0) {
            services::Sound::stopPlaying(id, 100);
        }
    }
}

void RuneCircleMechanism::StopActivation() {
    if (m_playingActivationMagicAfter7thStep != 0) {
        services::Sound::stopPlaying(m_playingActivationMagicAfter7thStep, 100);
    }
}

bool RuneCircleMechanism::anyPopPlaying() const {
    const map::MapScene* map = map::MapScene::Instance();
    if (!map) {
        // Without a map there are no slots to look at, so hideCircle() is not held back.
        return false;
    }
    for (const engine::Tween& pop : map->myScale) {
        if (pop.isPlaying()) {
            return true;
        }
    }
    return false;
}

void RuneCircleMechanism::popAll() {
    for (int i = 0; i < MarkCount; ++i) {
        popRune(i);
    }
}

void RuneCircleMechanism::postActivationIfShown() {
    // The routines wait before coming here, and the circle may have been closed meanwhile; the
    // sound is then left out.
    if (circleShown()) {
        m_playingActivationMagicAfter7thStep = services::Sound::postEvent(piece_.activationEvent, object());
    }
}

// Every mark white and transparent, the icons clear, the circle transparent; the marks of the
// steps below `litBelow` keep their colour, transparent, so the fade-in shows them lit.
void RuneCircleMechanism::prepareFadeIn(int litBelow) const {
    const map::MapScene* map = map::MapScene::Instance();
    if (!map) {
        return;
    }
    setColor(m_circle, White.withAlpha(0));
    for (std::size_t i = 0; i < MarkCount; ++i) {
        setColor(map->m_runes[i], White.withAlpha(0));
        setColor(map->m_iconsRunes[i], {0, 0, 0, 0});
    }
    // Runs after the loop that whitens the marks, which would otherwise wipe the colours out. A
    // litBelow of 3 colours marks 0, 1 and 2.
    for (int r = 0; r < litBelow; ++r) {
        const_cast<RuneCircleMechanism*>(this)->colorRune(r, true);
    }
}

void RuneCircleMechanism::fadeIn(float markAlpha, float iconAlpha, float seconds) const {
    const map::MapScene* map = map::MapScene::Instance();
    // Fading changes alpha only and does not activate the circle, so it must already be active to
    // be seen.
    fade(m_circle, CircleAlpha, CircleFadeSeconds);
    if (!map) {
        return;
    }
    for (std::size_t i = 0; i < MarkCount; ++i) {
        fade(map->m_runes[i], markAlpha, seconds);
        fade(map->m_iconsRunes[i], iconAlpha, seconds);
    }
}

// --- taps ------------------------------------------------------------------------------------------------

void RuneCircleMechanism::IsSelected() {
    if (m_clickTimer > 0) {
        return;
    }
    // The active picture decides the title, so the unlocked lines appear only after
    // ShowUnlockedPicture() has run.
    setTitle(m_unlockedImage && m_unlockedImage->activeSelf());
}

void RuneCircleMechanism::OnButtonTapped() {
    if (m_clickTimer > 0) {
        return;
    }
    m_clickTimer = m_timerDuration; // re-armed even when the tap is then ignored
    map::MapScene* map = map::MapScene::Instance();
    if (game().m_currentSelectedTravel != piece_.travel || circleShown() || !map) {
        return;
    }
    setCircleShown(true);
    services::Sound::postEvent(piece_.openEvent, object());
    // Running pops are killed before the marks are reset, or they would go on scaling them and
    // recolour them halfway.
    for (engine::Tween& pop : map->myScale) {
        if (pop.isPlaying()) {
            pop.kill(false);
        }
    }
    for (const auto& rune : map->m_runes) {
        setColor(rune, White);
        if (rune) {
            rune->transform().localScale = engine::Vec3::one();
        }
    }
    // Must follow the whitening above, which clears the colours of the played steps.
    lightPlayedRunes();
    const int first = firstUnplayedStep();
    const int reached = reachedStep();
    if (first == MarkCount) {
        for (const auto& rune : map->m_runes) {
            setColor(rune, White);
        }
        setActive(m_button, true);
        startRoutine(popAfterPlaying7thStepWhenClicked());
        // With every step played, all marks start white and the routine pops them into colour
        // together. Otherwise only the furthest reached mark is whitened and popped; with nothing
        // played there is none, and the circle just opens.
        ShowUnlockedPicture();
    } else if (validRune(reached)) {
        setColor(map->m_runes[static_cast<std::size_t>(reached)], White);
        setActive(m_unlockedImage, false);
        setActive(m_lockedImage, true);
        popRune(reached);
    }
    startRoutine(hideCircle());
}

// --- routines ----------------------------------------------------------------------------------------------

engine::Routine RuneCircleMechanism::hideCircle() {
    co_await engine::WaitForSeconds{CloseAfterSeconds};
    // A pop still playing at this check skips the close sound and this hiding; the circle then
    // stays open unless closingAlwaysHides is set. Normally the sound comes at 4 seconds and the
    // hiding at 4.5.
    if (!anyPopPlaying() && circleShown()) {
        services::Sound::postEvent(piece_.closeEvent, object());
        co_await engine::WaitForSeconds{CloseEventLeadSeconds};
        setCircleShown(false);
    }
    if (piece_.closingAlwaysHides) {
        // Counted from the end of the part above: 5.5 seconds after the start if a pop was
        // playing, 6 if not.
        co_await engine::WaitForSeconds{AlwaysHideAfterSeconds};
        setCircleShown(false);
    }
}

engine::Routine RuneCircleMechanism::BackFromInGame(int lastMedPlayed) {
    setTitle(false);
    setActive(m_button, true);
    // Lights the marks below the one just played, which stays white until its own pop gives it its
    // colour.
    prepareFadeIn(lastMedPlayed);
    co_await engine::WaitForSeconds{1};
    services::Sound::postEvent(piece_.openEvent, object());
    fadeIn(piece_.returnMarkAlpha, piece_.returnIconAlpha, piece_.returnFadeSeconds);
    co_await engine::WaitForSeconds{1};
    popRune(lastMedPlayed);
    startRoutine(hideCircle());
    co_await engine::NextFrame{};
}

engine::Routine RuneCircleMechanism::popAfterPlaying7thStep() {
    // Passing 0 leaves all seven marks white, overriding the colours ShowAndHide() has just set;
    // popAll() brings them back. From the start the pops come at 1.5 seconds, the unlocked picture
    // at 3.5, the close sound at 7.5 and the hiding at 8.
    prepareFadeIn(0);
    co_await engine::WaitForSeconds{1};
    services::Sound::postEvent(piece_.openEvent, object());
    fadeIn(SeventhMarkAlpha, SeventhIconAlpha, SeventhFadeSeconds);
    co_await engine::WaitForSeconds{0.5};
    popAll();
    postActivationIfShown();
    co_await engine::WaitForSeconds{2};
    ShowUnlockedPicture();
    // The picture changes in either case, but the title only if the circle has not been closed
    // during the wait.
    if (circleShown()) {
        setTitle(true);
    }
    co_await engine::WaitForSeconds{4};
    services::Sound::postEvent(piece_.closeEvent, object());
    co_await engine::WaitForSeconds{0.5};
    setCircleShown(false);
}

engine::Routine RuneCircleMechanism::popAfterPlaying7thStepWhenClicked() {
    // Puts the pops off until OnButtonTapped() has finished its own work.
    co_await engine::WaitForSeconds{0.01};
    services::Sound::postEvent(piece_.openEvent, object());
    popAll();
    postActivationIfShown();
    co_await engine::WaitForSeconds{2};
    ShowUnlockedPicture();
    if (circleShown()) {
        setTitle(true);
    }
    // Nothing is closed here, unlike in popAfterPlaying7thStep(): the hideCircle() started by the
    // same tap does that.
    co_await engine::WaitForSeconds{4};
}

} // namespace mechanisms

/*
 * Brings in the main menu, after a spell of headphone advice on the first launch and at once on
 * later visits. start chooses the path from GameManager's first-launch flag, update runs the
 * countdown, and startFirstLaunchAnim clears the advice before endFirstLaunchAnim fades the menu
 * in. What firstLauchSetup makes transparent and untouchable, endFirstLaunchAnim has to restore,
 * so the two walk the same buttons and roots. The newsletter invitation comes from a separate
 * delayed routine that works through MainScene.
 */
#include "shell/main_menu_canvas.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"
#include "settings/subscribe_news.hpp"
#include "shell/main_scene.hpp"
#include "shell/operation_call.hpp"

namespace shell {

namespace {

constexpr std::string_view ParticleControllerType = "ZenStoneParticleController";
constexpr std::string_view TitleAnimationType = "TitleAnimation";

// An unset root gives an empty list, so callers can loop over roots without checking them first.
std::vector<engine::Graphic*> graphicsUnder(const engine::Handle<engine::SceneObject>& root) {
    if (!root) {
        return {};
    }
    return root->getComponentsInChildren<engine::Graphic>(true);
}

// The colour is read back first so that only its alpha changes and the tint set in the scene
// survives.
void setAlpha(engine::Graphic& graphic, float alpha) {
    auto c = graphic.color();
    c.a = alpha;
    graphic.setColor(c);
}

void setInteractable(engine::SceneObject* button, bool on) {
    for (auto* b : button->getComponentsInChildren<engine::Button>(true)) {
        b->interactable = on;
    }
}

} // namespace

// Skips buttons that are not set, so callers may use each pointer without a null check. The
// pointers are raw: use the list at once rather than keeping it across frames.
std::vector<engine::SceneObject*> MainMenuCanvas::menuButtons() const {
    std::vector<engine::SceneObject*> buttons;
    for (const auto* h : {&m_infoButton, &m_heartButton, &m_settingsButton, &m_uloTimerButton}) {
        if (auto* b = h->get()) {
            buttons.push_back(b);
        }
    }
    return buttons;
}

void MainMenuCanvas::start() {
    auto& game = core::GameManager::Instance();
    if (!game.m_isFirstLaunch) {
        showAllZenStoneParticles();
        if (auto* home = MainScene::Instance()) {
            home->HideEmailPanel();
        }
        return; // the countdown is at -1: the appearance runs on the first frame
    }
    firstLauchSetup();
    m_firstLaunchAnimCount = AdviceSeconds;
    m_firstLaunchAnim = true;
    if (!settings::Newsletter::InvitationAnswered()) {
        startRoutine(showEmailPanel());
    }
    // MainScene::awake keeps its own copy of this flag for its fade, so clearing it here does not
    // shorten that fade, whichever start runs first.
    game.m_isFirstLaunch = false;
}

// Works once: the flag drops as soon as the appearance has started. With 0.02 s left and a frame
// of 0.03 s the count reaches -0.01 and the appearance starts in that same frame.
void MainMenuCanvas::update() {
    if (!m_firstLaunchAnim) {
        return;
    }
    m_firstLaunchAnimCount -= engine::Time::deltaTime();
    if (m_firstLaunchAnimCount <= 0) {
        startFirstLaunchAnim();
        m_firstLaunchAnim = false;
    }
}

void MainMenuCanvas::firstLauchSetup() {
    // The buttons stay active objects and are only transparent, so they must also be made
    // non-interactable or an unseen button could still be pressed.
    for (auto* button : menuButtons()) {
        setInteractable(button, false);
        for (auto* g : button->getComponentsInChildren<engine::Graphic>(true)) {
            setAlpha(*g, 0);
        }
    }
    for (const auto* root : {&m_zenSotnes, &m_title, &m_zenSotneReflections}) {
        for (auto* g : graphicsUnder(*root)) {
            setAlpha(*g, 0);
        }
    }
    // Stones that cannot be seen are not touched either (nor reached with the keyboard).
    if (m_zenSotnes) {
        setInteractable(m_zenSotnes.get(), false);
    }
    if (m_headphoneRoot) {
        m_headphoneRoot->setActive(true);
    }
    services::Sound::postEvent(m_headphoneSoundEvent, object());
}

void MainMenuCanvas::startFirstLaunchAnim() {
    if (m_headphoneRoot) {
        m_headphoneRoot->setActive(false);
    }
    endFirstLaunchAnim();
}

void MainMenuCanvas::endFirstLaunchAnim() {
    auto fadeIn = [](engine::Graphic& g) {
        engine::tween::fade(g, 1.0f, AppearanceSeconds);
    };
    // Buttons accept input from the start of the fade, not from its end.
    for (auto* button : menuButtons()) {
        setInteractable(button, true);
        for (auto* g : button->getComponentsInChildren<engine::Graphic>(true)) {
            fadeIn(*g);
        }
    }
    for (const auto* root : {&m_zenSotnes, &m_title, &m_zenSotneReflections}) {
        for (auto* g : graphicsUnder(*root)) {
            fadeIn(*g);
        }
    }
    if (m_zenSotnes) {
        setInteractable(m_zenSotnes.get(), true);
    }
    if (m_headphoneRoot) {
        if (auto* image = m_headphoneRoot->getComponent<engine::Graphic>()) {
            fadeIn(*image);
        }
    }
    showAllZenStoneParticles();
    if (m_title) {
        // The animation is found by its type name and started by operation name, so both strings
        // must match what that component registers.
        for (auto* animation : ComponentsOfType(*m_title, TitleAnimationType)) {
            CallOperation(animation, "StartAnimation");
        }
    }
    services::Sound::postEvent(TitleAppearanceSound, object());
}

void MainMenuCanvas::ShowZenStoneParticle(engine::Component* controller) {
    CallOperation(controller, "Show");
}

void MainMenuCanvas::showAllZenStoneParticles() {
    if (!m_zenSotnes) {
        return;
    }
    for (auto* controller : ComponentsOfType(*m_zenSotnes, ParticleControllerType)) {
        ShowZenStoneParticle(controller);
    }
}

engine::Routine MainMenuCanvas::showEmailPanel() {
    co_await engine::WaitForSeconds{InvitationDelaySeconds};
    // Looked up after the wait, not before, because the home scene may have been left in the
    // meantime.
    MainScene* home = MainScene::Instance();
    if (!home) {
        co_return;
    }
    // The panel itself was already activated by MainScene::awake, as this routine starts only
    // while the invitation is unanswered; here just its veil is coloured.
    if (home->m_emailPanel) {
        if (auto* veil = home->m_emailPanel->getComponent<engine::Graphic>()) {
            veil->setColor(MainScene::InvitationVeilColor);
        }
    }
    home->ShowEmailDialoguePanel();
    // Also selects a travel: ShowPanel(0) stores travel 4 in GameManager and lights that stone.
    home->ShowPanel_1();
}

} // namespace shell

/*
 * Runs the loading screen between two scenes: it fetches the package the next scene needs, shows
 * progress, then fades out and leaves. LoadingNexScreen decides from the previous and requested
 * scene whether to wait for a travel's first half, a timer's full package or nothing. It records
 * what it waits for in waitedDlcId_ and isAmorceOnly, which update reads each frame to choose the
 * percentage. A failed download returns to the previous scene, and a lost network sends the player
 * back at once with an error flag set.
 */
#include "shell/loading_manager.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "services/sound.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

constexpr std::uint32_t LoadingSoundId = 4012024604u; // 0xEF22A31C
constexpr double TitleSeconds = 6;
constexpr double TimerSeconds = 2;

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

bool noNetwork() {
    return engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable;
}

} // namespace

// Rounds down so that 100% is not announced early: 99.9 gives "99%". Negative progress is shown as
// 0.
std::string LoadingPercentageText(float percent) {
    const int whole = static_cast<int>(std::floor(std::max(0.0f, percent)));
    return std::to_string(whole) +
           "%\n\nWifi connection recommended.\n\nThe download can take up to\n5 minutes the first time.";
}

void LoadingManager::start() {
    if (m_percentageText) {
        m_percentageText->setText({});
    }
    if (m_titleText) {
        m_titleText->setText(m_titles[0]);
    }
    startRoutine(LoadingNexScreen());
    engine::Platform::setTargetFrameRate(60);
}

void LoadingManager::update() {
    m_accum += engine::Time::deltaTime();
    // One accumulator serves two purposes: it changes the title about once a second and holds back
    // the percentage for the first 0.1 s of each round. The remainder is dropped at the reset, so
    // the rhythm is approximate.
    if (m_accum > 1.0f) {
        // The 3 has to match the number of entries in m_titles.
        m_titleIndex = (m_titleIndex + 1) % 3;
        if (m_titleText) {
            m_titleText->setText(m_titles[static_cast<std::size_t>(m_titleIndex)]);
        }
        m_accum = 0;
    }
    auto& dlc = content::DLCManager::Instance();
    // Until the routine has named a package, progress is read for the selected travel.
    const std::string& id =
        waitedDlcId_.empty() ? core::GameManager::Instance().m_currentSelectedTravelId : waitedDlcId_;
    const content::DlcData* data = dlc.getDlcData(id);
    if (data && m_accum > 0.1f && m_percentageText &&
        (data->m_dlcAmorceState == content::DlcState::E_LOADING ||
         data->m_dlcFullState == content::DlcState::E_LOADING)) {
        m_percentageText->setText(LoadingPercentageText(isAmorceOnly ? data->m_amorceDowloadProgress
                                                                     : data->m_fullDowloadProgress));
    }
}

engine::Routine LoadingManager::LoadingNexScreen() {
    bool failed = false;
    bool timerReady = false;
    auto& screens = ScreenManager::Instance();
    auto& game = core::GameManager::Instance();
    auto& dlc = content::DLCManager::Instance();
    // Copies, so the decisions below stay consistent even if the manager's fields change while the
    // routine is suspended.
    const std::string previous = screens.m_previousScene;
    const std::string target = screens.m_sceneToLoad;
    // An empty previous scene, with nothing visited before, counts as coming from home.
    const bool fromHomeOrTimer = previous == "UloTimerScene" || previous == MainSceneName ||
                                 previous.empty() || previous == screens.m_homeScene;
    const std::string travelId = game.m_currentSelectedTravelId;
    // A map always needs its travel's first half: coming back from a meditation finds it on the
    // device, but after a failed download it may not be, and the map would not open without it.
    // The drawings library comes with that half too; opened from the timer, it may be missing.
    const bool toMap = contains(target, "MapScene");
    const bool toLibrary = contains(target, "DrawingsLibraryScene");
    // Coming from home or the timer, a map takes this branch even when its data is ready, so the
    // travel's title is still shown. A library opens directly if the first half is there.
    if ((toMap && (fromHomeOrTimer || !dlc.IsDlcAmorceReady(travelId))) ||
        (toLibrary && !dlc.IsDlcAmorceReady(travelId))) {
        isAmorceOnly = true;
        waitedDlcId_ = travelId;
        dlc.DownloadAmorceDlcData(travelId);
        services::Sound::postEvent(LoadingSoundId, object());
        // A travel index, not a presentation number; an index out of range or an empty entry just
        // shows no name.
        const int travel = game.m_currentSelectedTravel;
        if (travel >= 0 && travel < static_cast<int>(m_nameOfTravelArray.size()) &&
            m_nameOfTravelArray[static_cast<std::size_t>(travel)]) {
            m_nameOfTravelArray[static_cast<std::size_t>(travel)]->setActive(true);
        }
        if (m_assetShownMainToMap) {
            m_assetShownMainToMap->setActive(true);
        }
        const double titleShownAt = engine::Time::time();
        if (dlc.IsDlcAmorceReady(travelId)) {
            co_await engine::WaitForSeconds{TitleSeconds};
        } else {
            bool stopped = false;
            // Ends when the half is ready, when its state falls back to E_NONE, meaning the
            // download did not succeed, or when the network was lost.
            while (!dlc.IsDlcAmorceReady(travelId) &&
                   dlc.getAmorceDlcState(travelId) != content::DlcState::E_NONE && !stopped) {
                if (noNetwork() && (contains(screens.m_sceneToLoad, "MapScene") ||
                                    contains(screens.m_sceneToLoad, "DrawingsLibraryScene"))) {
                    screens.LoadMainScene();
                    stopped = true;
                    dlc.ResetDlcAmorceDataState(travelId);
                    // Read by MainScene::start, which then shows the error panel and clears the
                    // flag.
                    game.m_showNetworkErrorPanel = true;
                    co_await engine::WaitForSeconds{1};
                    continue;
                }
                co_await engine::NextFrame{};
            }
            if (stopped) {
                // Returning here also skips fadeOutAndLeave, which would otherwise request a
                // second scene change on top of the one above.
                co_return; // the new loading scene takes over
            }
            failed = dlc.getAmorceDlcState(travelId) == content::DlcState::E_NONE;
            // A quick download still leaves the title its minimum time on screen.
            const double shown = engine::Time::time() - titleShownAt;
            // Example: a download done after 2.5 s waits another 3.5 s, one that took 9 s waits no
            // longer, and a failed one leaves at once.
            if (!failed && shown < TitleSeconds) {
                co_await engine::WaitForSeconds{TitleSeconds - shown};
            }
        }
    } else if (previous == "UloTimerScene" && contains(target, "UloTimerMeditationScene")) {
        services::Sound::postEvent(LoadingSoundId, object());
        if (m_assetShownMainToMap) {
            m_assetShownMainToMap->setActive(false);
        }
        const std::string timerId = game.m_currentSelectedTimerId;
        // With no timer selected there is nothing to fetch, and the routine goes straight to the
        // fade.
        if (!timerId.empty()) {
            isAmorceOnly = false;
            waitedDlcId_ = timerId;
            // A timer meditation needs the full package, not just the first half, so readiness and
            // state are asked for the full data throughout this branch.
            dlc.DownloadFullDlcData(timerId);
            // The fixed pause applies only when the package was already there; after a real
            // download the screen leaves without a minimum time.
            if (dlc.IsDlcFullReady(timerId)) {
                co_await engine::WaitForSeconds{TimerSeconds};
            } else {
                bool stopped = false;
                while (!dlc.IsDlcFullReady(timerId) &&
                       dlc.getFullDlcState(timerId) != content::DlcState::E_NONE && !stopped) {
                    if (noNetwork() && contains(screens.m_sceneToLoad, "UloTimerMeditationScene")) {
                        screens.LoadUloTimerScene();
                        stopped = true;
                        dlc.ResetDlcFullDataState(timerId);
                        game.m_showNetworkErrorPanel = true;
                        co_await engine::WaitForSeconds{1};
                        continue;
                    }
                    co_await engine::NextFrame{};
                }
                if (stopped) {
                    co_return;
                }
                failed = dlc.getFullDlcState(timerId) == content::DlcState::E_NONE;
            }
            timerReady = true;
        }
    } else if (m_assetShownMainToMap) {
        m_assetShownMainToMap->setActive(false);
    }
    if (timerReady) {
        dlc.LoadSoundFull(game.m_currentSelectedTimerId, true);
    }
    fadeOutAndLeave(failed);
}

void LoadingManager::fadeOutAndLeave(bool failed) {
    // Holds a handle instead of a bare this, because the manager may be destroyed before the fade
    // ends; the callback then does nothing.
    auto leave = [self = engine::Handle<LoadingManager>(*this), failed] {
        if (!self) {
            return;
        }
        if (failed) {
            self->LoadPreviousSceneImmediate();
        } else {
            self->LoadSceneImmediate();
        }
    };
    // Without a fade screen the scene changes immediately, through the same callback, so failure
    // is handled alike in both cases.
    if (!m_fadeoutscreen) {
        leave();
        return;
    }
    FadeOutThen(*m_fadeoutscreen, leave);
}

void LoadingManager::LoadSceneImmediate() {
    ScreenManager::Instance().LoadImmediateRequestedScene();
}

void LoadingManager::LoadPreviousSceneImmediate() {
    ScreenManager::Instance().LoadPreviousScene();
}

void LoadingManager::onApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        services::Sound::wakeUp();
    } else {
        services::Sound::suspend();
    }
}

} // namespace shell

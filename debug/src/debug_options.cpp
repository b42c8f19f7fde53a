/*
 * Carries out the debug panel's shortcuts by acting on the game manager, the open meditation
 * scene, the rating prompt and the share sheet. OnStartup builds the persistent instance and
 * registers it with the panel, after which the operations need no state of their own. Those that
 * change travel or newsletter values reach the manager through game(), which initialises it first,
 * while the two skip operations only look at its current scene handles.
 */
#include "debug/debug_options.hpp"

#include "core/game_manager.hpp"
#include "debug/debug_types.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "meditation/meditation_scene.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/share/share_sheet.hpp"

namespace debug {

namespace {

constexpr int FirstTravel = 0;

core::GameManager& game() {
    // The record is read before any change, so a shortcut taken early never saves defaults over it.
    auto& g = core::GameManager::Instance();
    g.init();
    return g;
}

// Built on first use and empty until setShareAddress is called; the reference stays valid until
// the program exits.
std::string& address() {
    static std::string value;
    return value;
}

// Ends the meditation behind the handle as its end marker would; the scene ends only once.
void skip(const engine::Handle<engine::Component>& handle, const char* kind) {
    // A handle whose scene is destroyed resolves to null and the cast keeps it null, so a closed
    // scene and a component of another type take the same early return.
    auto* scene = dynamic_cast<meditation::MeditationScene*>(handle.get());
    if (!scene) {
        engine::Log::info(std::string("Debug: no ") + kind + " is open");
        return;
    }
    if (scene->hasEnded()) {
        engine::Log::info(std::string("Debug: the ") + kind + " has already ended");
        return;
    }
    engine::Log::info(std::string("Debug: skipping the ") + kind);
    scene->EndMeditation();
}

} // namespace

void DebugOptions::OnStartup() {
    registerDebugTypes();
    if (Current) {
        return;
    }
    auto* world = engine::World::current();
    if (!world) {
        engine::Log::error("Debug options: no application to live in");
        return;
    }
    auto& holder = world->createObject("DebugOptions");
    world->markPersistent(holder);
    auto& options = holder.addComponent<DebugOptions>();
    // The handle does not own the instance: once its object is destroyed it reads as null, and a
    // later OnStartup makes a new one.
    Current = engine::Handle<DebugOptions>(options);
    services::debug_panel::DebugPanel::Instance().registerOptions(options);
}

void DebugOptions::setShareAddress(std::string value) {
    address() = std::move(value);
}

const std::string& DebugOptions::shareAddress() {
    return address();
}

void DebugOptions::SkipSoundscapeMeditation() {
    skip(core::GameManager::Instance().m_myMedScene, "soundscape meditation");
}

void DebugOptions::SkipMeditation() {
    skip(core::GameManager::Instance().m_travelMedScene, "guided meditation");
}

void DebugOptions::UnlockAllMeditations() {
    auto& g = game();
    for (int step = 0; step < core::TravelStepCount; ++step) {
        g.SetTravelStepState(FirstTravel, step, core::TravelStepState::E_AVAILABLE);
    }
    // Starts at 1, so step 0 becomes available with its play count unchanged. Each call adds one
    // more play to the later steps.
    for (int step = 1; step < core::TravelStepCount; ++step) {
        g.IncrementTravelStepPlayCount(FirstTravel, step);
    }
}

void DebugOptions::ResetTravelSaveData() {
    game().ResetTravelSaveData();
}

void DebugOptions::ResetPlayedTravelToFirstPlay() {
    auto& g = game();
    for (int step = 0; step < core::TravelStepCount; ++step) {
        // Only played steps are written: counts of 2, 0 and 1 cause two writes.
        if (g.GetTravelStepPlayCount(FirstTravel, step) > 0) {
            g.SetTravelStepPlayCount(FirstTravel, step, 0);
        }
    }
}

void DebugOptions::ResetPlayedTravelToFirstPlayExecptFirst() {
    auto& g = game();
    // Starting at 1 keeps the count of step 0.
    for (int step = 1; step < core::TravelStepCount; ++step) {
        if (g.GetTravelStepPlayCount(FirstTravel, step) > 0) {
            g.SetTravelStepPlayCount(FirstTravel, step, 0);
        }
    }
}

void DebugOptions::ShowRatingMenu() {
    services::rating::RatingPrompt::Instance().ShowNow();
}

void DebugOptions::ClearLocalMailchimp() {
    auto& g = game();
    g.set_m_isEmailSend(false);
    g.set_m_userEmail(std::string());
    g.set_m_isCustomDestinationSend(false);
}

void DebugOptions::TestShare() {
    // How the share ends does not matter here.
    const services::share::ShareContent content{std::string(ShareText), address(), {}};
    if (!services::share::ShareSheet::Instance().Show(content, [] {})) {
        engine::Log::warning("Debug: the share sheet is not available now");
    }
}

} // namespace debug

#pragma once
// The core audio of the home and timer scenes: when the scene object is created, its file package
// is loaded, then its bank. m_sceneBank is set in scenes and not used.

#include "engine/component.hpp"
#include "engine/reflection.hpp"

#include <string>
#include <string_view>

namespace content {

inline constexpr std::string_view MainSceneCorePackage = "ULO_CORE_EN.pck";
inline constexpr std::string_view MainSceneCoreBank = "SoundBank_Ulo_Core.bnk";
inline constexpr std::string_view TimerCorePackage = "ULO_TRAVEL_1_TIMER_01_CORE.pck";
inline constexpr std::string_view TimerCoreBank = "SoundBank_Ulo_Voyage_01_Timer_01_Core.bnk";

class UloPackageLoaderMainScene : public engine::Component {
public:
    std::string m_sceneBank;
    static void reflect(engine::TypeBuilder<UloPackageLoaderMainScene>& t) {
        t.field("m_sceneBank", &UloPackageLoaderMainScene::m_sceneBank);
    }

protected:
    void awake() override;
};

class UloPackageLoaderTimer : public engine::Component {
public:
    std::string m_sceneBank;
    static void reflect(engine::TypeBuilder<UloPackageLoaderTimer>& t) {
        t.field("m_sceneBank", &UloPackageLoaderTimer::m_sceneBank);
    }

protected:
    void awake() override;
};

// Registers the content components with the scene files' type registry (idempotent).
void RegisterContentTypes();

} // namespace content

/*
 * Loads a core sound package, then its bank, when a loader component awakes: one component for the
 * main scene, one for the timer. A separate function registers both, with CoroutineLoader, under
 * their names.
 */
#include "content/UloPackageLoaders.hpp"

#include "content/CoroutineLoader.hpp"

#include <services/sound.hpp>

void UloPackageLoaderMainScene::awake() {
    services::Sound::loadFilePackage(MainSceneCorePackage);
    services::Sound::loadBank(MainSceneCoreBank);
}

void UloPackageLoaderTimer::awake() {
    services::Sound::loadFilePackage(TimerCorePackage);
    services::Sound::loadBank(TimerCoreBank);
}

void RegisterContentTypes() {
    auto& registry = engine::TypeRegistry::global();
    registry.add<UloPackageLoaderMainScene>("UloPackageLoaderMainScene");
    registry.add<UloPackageLoaderTimer>("UloPackageLoaderTimer");
    registry.add<CoroutineLoader>("CoroutineLoader");
}

/*
 * Loads the sound package and then the bank for the main scene and the timer when their components
 * awake, and registers the content components by name.
 */
#include "content/ulo_package_loaders.hpp"

#include "content/coroutine_loader.hpp"
#include "services/sound.hpp"

namespace content {

void UloPackageLoaderMainScene::awake() {
    services::Sound::loadFilePackage(MainSceneCorePackage);
    services::Sound::loadBank(MainSceneCoreBank);
}

void UloPackageLoaderTimer::awake() {
    services::Sound::loadFilePackage(TimerCorePackage);
    services::Sound::loadBank(TimerCoreBank);
}

// Must run before any of these names is looked up in the registry.
void RegisterContentTypes() {
    auto& registry = engine::TypeRegistry::global();
    registry.add<UloPackageLoaderMainScene>("UloPackageLoaderMainScene");
    registry.add<UloPackageLoaderTimer>("UloPackageLoaderTimer");
    registry.add<CoroutineLoader>("CoroutineLoader");
}

} // namespace content

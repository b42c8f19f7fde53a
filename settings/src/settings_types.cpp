/*
 * Registers the component types of the settings in the engine's global registry, each under its
 * class name, after the reporting types.
 */
#include "settings/settings_types.hpp"

#include "engine/reflection.hpp"
#include "settings/fb_app_events.hpp"
#include "settings/information_scene.hpp"
#include "settings/settings_menu.hpp"
#include "settings/sound_settings.hpp"
#include "settings/subscribe_news.hpp"

namespace settings {

void registerSettingsTypes() {
    registerReportingTypes();
    auto& registry = engine::TypeRegistry::global();
    registry.add<SoundButton>("SoundButton");
    registry.add<SoundPanel>("SoundPanel");
    registry.add<AudioSliderHandlerScript>("AudioSliderHandlerScript");
    registry.add<SettingsButton>("SettingsButton");
    registry.add<ResetButton>("ResetButton");
    registry.add<ResetPanel>("ResetPanel");
    // The credit operations go straight onto the type info that add() returns. They must be there
    // before an InformationScene wakes, because its buttons look them up by name.
    registerCreditOperations(registry.add<InformationScene>("InformationScene"));
    registry.add<InfoButton>("InfoButton");
    registry.add<OpenEmail>("OpenEmail");
    registry.add<SubscribeNews>("SubscribeNews");
    registry.add<NewsletterPendingSender>("NewsletterPendingSender");
}

} // namespace settings

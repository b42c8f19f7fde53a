#include "shell/home_types.hpp"

#include "settings/settings_types.hpp"
#include "shell/headphone_scene.hpp"
#include "shell/main_menu_canvas.hpp"
#include "shell/main_scene.hpp"
#include "shell/shell_types.hpp"
#include "shell/stone_sparkles.hpp"

namespace shell {

void registerHomeTypes() {
    registerShellTypes();
    settings::registerSettingsTypes(); // the reporter, app events, menu and newsletter pieces it holds
    auto& types = engine::TypeRegistry::global();
    types.add<MainScene>("MainScene");
    types.add<MainMenuCanvas>("MainMenuCanvas");
    types.add<HeadphoneScene>("HeadphoneScene");
    types.add<StoneSparkles>("StoneSparkles");
}

} // namespace shell

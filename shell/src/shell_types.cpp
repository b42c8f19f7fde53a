/*
 * Registers the shell's component types in the global type registry under fixed names, after the
 * content types that the home and loading scenes need.
 */
#include "shell/shell_types.hpp"

#include "content/ulo_package_loaders.hpp"
#include "shell/base_scene.hpp"
#include "shell/button_base.hpp"
#include "shell/loading_manager.hpp"
#include "shell/navigation_system_btw_frame.hpp"
#include "shell/navigation_system_btw_panels.hpp"
#include "shell/sound_event_sender.hpp"
#include "shell/sound_listener.hpp"
#include "shell/subtitle_selected_frame.hpp"
#include "shell/swipe_detection.hpp"

namespace shell {

void registerShellTypes() {
    // The home and loading scenes load the core audio through the content components.
    content::RegisterContentTypes();
    auto& types = engine::TypeRegistry::global();
    // Searches by type name compare against registered names, so renaming one breaks callers that
    // still use the old string. CallOperation refuses a type left out of the registry unless the
    // component supplies its own type info.
    types.add<LoadingManager>("LoadingManager");
    types.add<BaseScene>("BaseScene");
    types.add<DarkScreen>("DarkScreen");
    types.add<ButtonBase>("ButtonBase");
    types.add<SoundEventSender>("SoundEventSender");
    types.add<SoundListener>("SoundListener");
    types.add<NavigationSystemBtwPanels>("NavigationSystemBtwPanels");
    types.add<NavigationSystemBtwFrame>("NavigationSystemBtwFrame");
    types.add<SubtitleSelectedFrame>("SubtitleSelectedFrame");
    types.add<SwipeDetection>("SwipeDetection");
}

} // namespace shell

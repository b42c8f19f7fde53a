/*
 * Adds the panel components to the global type registry, each under a string equal to its class
 * name. The shell types go in through the same call, so a caller needs no separate step for them.
 * The strings are independent of the classes: renaming a class leaves its registered name as it
 * was.
 */
#include "content/panels/panels_types.hpp"

#include "content/panels/cloud_asset_line.hpp"
#include "content/panels/cloud_button.hpp"
#include "content/panels/cloud_connector.hpp"
#include "content/panels/cloud_panel.hpp"
#include "content/panels/download_travel_package_panel.hpp"
#include "content/panels/error_management_panel.hpp"
#include "content/panels/loading_circle.hpp"
#include "shell/shell_types.hpp"

namespace content::panels {

void registerContentPanelsTypes() {
    shell::registerShellTypes(); // the click sounds the panels' buttons carry
    auto& types = engine::TypeRegistry::global();
    types.add<DownloadTravelPackagePanel>("DownloadTravelPackagePanel");
    types.add<CloudAssetLine>("CloudAssetLine");
    types.add<CloudButton>("CloudButton");
    types.add<CloudPanel>("CloudPanel");
    types.add<ErrorManagementPanel>("ErrorManagementPanel");
    types.add<CloudConnector>("CloudConnector");
    types.add<LoadingCircle>("LoadingCircle");
    types.add<LoadingCircleCosmonaute2>("LoadingCircleCosmonaute2");
    types.add<loadingCircleSputnik>("loadingCircleSputnik");
}

} // namespace content::panels

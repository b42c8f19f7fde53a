#pragma once
// Registers the settings, information and newsletter components with the scene files' type
// registry (idempotent), the reporting ones included.

namespace settings {

void registerSettingsTypes();

} // namespace settings

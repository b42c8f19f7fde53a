#pragma once
// Registers the download panels and indicators with the scene files' type registry (idempotent).

namespace content::panels {

void registerContentPanelsTypes();

} // namespace content::panels

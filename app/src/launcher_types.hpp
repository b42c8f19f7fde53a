#pragma once

namespace app {

// Every component type the launcher's scenes use, registered once however often it is called (the
// launcher and the benchmarks boot the same scenes).
void registerLauncherTypes();

} // namespace app

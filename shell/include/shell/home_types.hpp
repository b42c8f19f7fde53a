#pragma once
// Registers the home scene's components (home controller, menu canvas, headphone advice) with the
// scene files' type registry (idempotent). They stand on the shell and on the settings layer's
// usage reporting, so they are a library of their own above both.

namespace shell {

void registerHomeTypes();

} // namespace shell

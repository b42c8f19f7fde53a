#pragma once
// Registers the shell's components with the scene files' type registry (idempotent).

namespace shell {

void registerShellTypes();

} // namespace shell

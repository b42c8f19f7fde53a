# Shared by run.sh and test.sh: install what is missing, then configure and build a preset.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

ulo_build() {
  local preset="$1"
  bash "$ROOT/scripts/setup.sh"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

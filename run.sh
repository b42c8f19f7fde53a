#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application with the built-in content.
# Without a display it runs headless and says so. Options are passed to the launcher (--help lists them).
CALLER_DIR="$PWD" # relative paths in the options are the caller's
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
ulo_build default
cd "$CALLER_DIR"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]-} " in
    *" --headless "*) ;;
    *) echo "No display found: running headless (add --run-for SECONDS to choose how long)."
       args+=(--headless) ;;
  esac
fi
exec "$ROOT/build/default/app/ulo" "${args[@]}"

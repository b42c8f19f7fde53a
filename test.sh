#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the unit tests again under the
# address and undefined-behaviour sanitizers.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
jobs="$(nproc)"
ulo_build default
ctest --preset default -j "$jobs"
if [ "${ULO_SKIP_SANITIZERS:-0}" != "1" ]; then
  ulo_build asan
  ctest --preset asan -j "$jobs"
fi

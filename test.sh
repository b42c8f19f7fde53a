#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test; then the unit tests
# again under the address and undefined-behaviour sanitizers, and each fuzz target for a few seconds
# (with clang; without it the fuzz targets only replay their corpora, among the unit tests).
# ULO_SKIP_SANITIZERS=1 and ULO_SKIP_FUZZ=1 leave out those passes.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
jobs="$(nproc)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/check_format.sh"
ulo_build default
ctest --preset default -j "$jobs"
if [ "${ULO_SKIP_SANITIZERS:-0}" != "1" ]; then
  ulo_build asan
  ctest --preset asan -j "$jobs"
fi
if [ "${ULO_SKIP_FUZZ:-0}" != "1" ]; then
  if command -v clang++ >/dev/null 2>&1; then
    ulo_build fuzz
    ctest --preset fuzz -j "$jobs"
  else
    echo "clang++ not found: the fuzz targets only replayed their corpora."
  fi
fi

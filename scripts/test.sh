#!/usr/bin/env bash
# Installs what is needed, builds the dev and asan presets and runs every test, builds the
# release preset, then the bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in dev asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
# The Release configuration users and packagers build (-O3 brings warnings of its own): built
# only, since its tests are the dev build's.
cmake --preset release >/dev/null
cmake --build --preset release
bash scripts/fuzz.sh

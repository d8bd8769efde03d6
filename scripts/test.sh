#!/usr/bin/env bash
# Installs what is needed, builds the release preset (the -O3 configuration users and packagers
# build) and the asan preset, runs every test in both, then the bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
bash scripts/fuzz.sh

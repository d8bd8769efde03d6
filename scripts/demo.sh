#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
build/dev/tools/trevlin-fuzzy/trevlin-fuzzy < resources/sample-queries.tsv
# Trevlin on the simulated desktop: a few apps and windows, Command-Tab and friends, a typed
# search; it prints what the panel shows and which window ends up in front. Its desktop state
# (system hotkeys, hotkey journal, preferences) lives in a folder of its own.
sim=build/dev/tools/trevlin-sim/trevlin-sim
[ -f "$sim" ] || sim=build/dev/tools/trevlin-sim
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
"$sim" --state "$state" --demo

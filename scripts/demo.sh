#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
build/dev/tools/trevlin-fuzzy/trevlin-fuzzy < resources/sample-queries.tsv

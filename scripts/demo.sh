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
xvfb_pid=""
cleanup() {
  # Only what this script started, by pid.
  for pid in ${trevlin_pid:-} ${tray_pid:-} ${wm_pid:-} $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT
"$sim" --state "$state" --demo

# Pictures of the real panel and status mark, drawn by the program's own Qt code.
shots="$PWD/build/dev/screenshots"
echo
echo "== Pictures of the panel and the status mark (folder: $shots)"
build/dev/tools/trevlin-screenshots/trevlin-screenshots --out "$shots" | sed 's|^|  |'

# The real program on a private X server with a window manager and a tray: it starts, puts its
# mark in the tray, answers a second launch, and stops on a signal.
echo
echo "== trevlin on a private X display with openbox and a tray"
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
display_number=""
for _ in $(seq 100); do
  display_number="$(head -n 1 <&3 || true)"
  [ -n "$display_number" ] && break
  sleep 0.05
done
exec 3<&-
if [ -z "$display_number" ]; then
  echo "  (no X server could be started; skipped)"
  exit 0
fi
export DISPLAY=":$display_number"
export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_DATA_HOME="$state/home/.local/share"
export XDG_STATE_HOME="$state/home/.local/state" XDG_RUNTIME_DIR="$state/runtime"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 & wm_pid=$!
trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 \
  --transparent true --alpha 0 --tint 0x303340 >/dev/null 2>&1 & tray_pid=$!
sleep 1
build/dev/tools/trevlin/trevlin --verbose >"$state/trevlin.log" 2>&1 & trevlin_pid=$!
sleep 2
echo "  display $DISPLAY; trevlin running as pid $trevlin_pid"
build/dev/tools/trevlin/trevlin && echo "  a second launch handed over to the running one and ended (status 0)"
build/dev/tools/trevlin-screenshots/trevlin-screenshots --screen "$shots/desktop-with-tray.png" \
  | sed 's|^|  whole screen: |'
kill -TERM "$trevlin_pid"
status=0
wait "$trevlin_pid" || status=$?
trevlin_pid=""
echo "  stopped by SIGTERM, exit status $status; its log:"
sed 's|^|    |' "$state/trevlin.log"

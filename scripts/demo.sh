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
  for pid in ${trevlin_pid:-} ${client_pid:-} ${tray_pid:-} ${wm_pid:-} $xvfb_pid; do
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

# The real program on a private X server with openbox, a tray and three real windows: real key
# presses (XTEST, through xdotool and the test client) drive a switch, a search and Fast Search; each says which
# window was active before and after. Pictures of the panel and the preferences go to $shots.
echo
echo "== trevlin on a private X display with openbox, a tray and three windows"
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
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/trevlin" && chmod 700 "$XDG_RUNTIME_DIR"
# Fast Search on the right Alt key (the default, Fn, does not exist on X11).
printf '{\n  "fastSearchKeys": ["rightCommand"]\n}\n' >"$XDG_CONFIG_HOME/trevlin/app.trevlin.mac.json"
openbox >/dev/null 2>&1 & wm_pid=$!
trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 \
  --transparent true --alpha 0 --tint 0x303340 >/dev/null 2>&1 & tray_pid=$!
sleep 1
# Three real windows, opened one after another (the last one is in front).
coproc windows { build/dev/tests/trevlin-x11client; }
client_pid=$windows_PID
read -r _ <&"${windows[0]}"
for w in "mail Bravo\smail" "notes Alpha\snotes" "term Charlie\sterminal"; do
  echo "open ${w%% *} title=${w#* } size=500x300 pos=200,150" >&"${windows[1]}"
  read -r _ <&"${windows[0]}"
  sleep 0.3
done
active() { xdotool getactivewindow getwindowname 2>/dev/null || echo "(none)"; }
# Started as the session starts it at login (a launch by hand opens the preferences at once).
build/dev/tools/trevlin/trevlin --autostart --verbose >"$state/trevlin.log" 2>&1 & trevlin_pid=$!
for _ in $(seq 300); do grep -q 'Trevlin: ready' "$state/trevlin.log" && break; sleep 0.05; done
sleep 0.5
echo "  display $DISPLAY; trevlin running as pid $trevlin_pid"
shoot() { build/dev/tools/trevlin-screenshots/trevlin-screenshots --screen "$shots/$1" | sed 's|^|    picture: |'; }

before="$(active)"
xdotool keydown alt key Tab; sleep 0.6
shoot desktop-panel-recent.png
xdotool keyup alt; sleep 0.5
echo "  switch: Alt-Tab held, then released: \"$before\" -> \"$(active)\""

before="$(active)"
xdotool keydown alt key Tab; sleep 0.3
xdotool key --delay 60 b r a; sleep 0.4
shoot desktop-panel-search.png
xdotool keyup alt; sleep 0.5
echo "  search: Alt-Tab, typed \"bra\", released: \"$before\" -> \"$(active)\""

before="$(active)"
key() { echo "key $1 $2" >&"${windows[1]}"; read -r _ <&"${windows[0]}"; }
key down 108; sleep 0.3 # the right Alt key
for letter in 54 43 38 27; do key down $letter; key up $letter; sleep 0.06; done # c h a r
sleep 0.4
shoot desktop-panel-fastsearch.png
key up 108; sleep 0.5
echo "  Fast Search: right Alt held, typed \"char\", released: \"$before\" -> \"$(active)\""

build/dev/tools/trevlin/trevlin && echo "  a second launch handed over to the running one and ended (status 0)"
sleep 1
echo "  preferences in front: \"$(active)\""
shoot desktop-preferences.png
kill -TERM "$trevlin_pid"
status=0
wait "$trevlin_pid" || status=$?
trevlin_pid=""
kill "$client_pid" 2>/dev/null || true
echo "  stopped by SIGTERM, exit status $status; its log:"
sed 's|^|    |' "$state/trevlin.log"

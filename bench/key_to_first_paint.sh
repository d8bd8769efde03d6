#!/usr/bin/env bash
# From the raw key press of Alt-Tab to the switcher panel's first paint, on the real program:
# a private Xvfb with openbox and 20 windows of the test client, trevlin with the panel shown at
# once (no show delay, set in its settings file in a private HOME), and key_paint_observer
# pressing Alt-Tab with XTEST and timing the raw key event, the map and the first damage.
# When the X11 peer `alttab` is installed, it is timed the same way on the same display.
#   bash bench/key_to_first_paint.sh [build/dev] [presses]
# To profile the program meanwhile, name a wrapper: RUN_TREVLIN_WITH="perf record -g -o /tmp/p".
# Stops only what it started, by pid.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
presses="${2:-31}"
trevlin="$build/tools/trevlin/trevlin"
observer="$build/bench/key_paint_observer"
client="$build/tests/trevlin-x11client"
for program in "$trevlin" "$observer" "$client"; do
  [ -x "$program" ] || { echo "build $(basename "$program") first" >&2; exit 2; }
done
source bench/private_display.sh
mkdir -p "$XDG_CONFIG_HOME/trevlin"
# The panel appears on the key press itself, not after the delay for quick switches.
echo '{"showPanelAfterDelay": false}' > "$XDG_CONFIG_HOME/trevlin/app.trevlin.mac.json"

openbox >/dev/null 2>&1 & pids+=("$!")
sleep 0.5

# Twenty windows of five applications, with icons and titles of a working day.
coproc CLIENT { exec "$client"; }
pids+=("$CLIENT_PID")
read -r _ <&"${CLIENT[0]}" # "ready"
apps=(Editor Terminal Browser Mail Files)
for i in $(seq 1 20); do
  app="${apps[$(( (i - 1) % 5 ))]}"
  title="Document\\s$i\\s\\xe2\\x80\\x94\\s$app\\swith\\sa\\slonger\\stitle\\sthat\\sgets\\scut"
  echo "open w$i title=$title class=${app,,},$app icon=16x16,32x32,64x64 pos=$((20 * i)),$((15 * i))" >&"${CLIENT[1]}"
  read -r answer <&"${CLIENT[0]}"
  [[ "$answer" == ok* ]] || { echo "test client: $answer" >&2; exit 1; }
done
echo sync >&"${CLIENT[1]}"; read -r _ <&"${CLIENT[0]}"

run_observer() { "$observer" --presses "$presses" --label "$1" || true; }

${RUN_TREVLIN_WITH:-} "$trevlin" >"$state/trevlin.log" 2>&1 & app=$!; pids+=("$app")
sleep 2
run_observer trevlin
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

if command -v alttab >/dev/null 2>&1; then
  sleep 0.5
  alttab >/dev/null 2>&1 & peer=$!; pids+=("$peer")
  sleep 2
  run_observer alttab
  kill "$peer" 2>/dev/null || true
else
  echo "alttab: not installed, not timed"
fi
echo "machine load: $(uptime)"

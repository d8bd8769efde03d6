#!/usr/bin/env bash
# Idle cost of the running program: resident memory after start-up with the status item in a
# tray, and CPU time used over a quiet stretch (only the 2-second health checks should run).
#   bash bench/trevlin_idle.sh [build/dev] [seconds] [trevlin arguments]
# By default trevlin starts as at login (--autostart): silent, only its status item shown, the
# state a session keeps for hours. Started by hand (no arguments: "") it opens its preferences.
# Runs on a private Xvfb with openbox and trayer; stops only what it started, by pid.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
quiet="${2:-10}"
arguments="${3---autostart}"
trevlin="$build/tools/trevlin/trevlin"
[ -x "$trevlin" ] || { echo "build the trevlin target first" >&2; exit 2; }
source bench/private_display.sh
openbox >/dev/null 2>&1 & pids+=("$!")
trayer --edge bottom --align right --width 10 >/dev/null 2>&1 & pids+=("$!")
sleep 1
# shellcheck disable=SC2086 # the arguments are words
"$trevlin" $arguments >/dev/null 2>&1 & app=$!; pids+=("$app")
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")
before=$(ticks "$app")
sleep "$quiet"
after=$(ticks "$app")
hz=$(getconf CLK_TCK)
echo "trevlin idle: resident memory ${rss} kB after start-up with its tray icon"
awk -v t=$((after - before)) -v hz="$hz" -v s="$quiet" \
  'BEGIN { printf "trevlin idle: %.1f ms of CPU in %d s (%.2f %%)\n", t * 1000 / hz, s, t * 100 / hz / s }'
# The panel's fonts load on the first modifier press: what the program holds once it has switched.
observer="$build/bench/key_paint_observer"
if [ -x "$observer" ]; then
  "$observer" --presses 3 --label "three switches" >/dev/null 2>&1 || true
  sleep 1
  echo "trevlin after three switches: resident memory $(awk '/VmRSS/ {print $2}' "/proc/$app/status") kB"
fi
echo "machine load: $(uptime)"

#!/usr/bin/env bash
# How reliably and how fast openbox's own Alt-Tab comes back when trevlin is killed outright:
# trevlin starts on a private Xvfb with openbox and the user's own rc.xml, waits until it has
# released openbox's Alt-Tab binding and started its watchdog, and is then SIGKILLed; the time
# until rc.xml is back byte for byte is measured. Repeated N times (default 100).
#   bash bench/kill_restore_loop.sh [build/dev] [N]
# Target: every binding restored, each within 1.5 s. Stops only what it started, by pid.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
rounds="${2:-100}"
trevlin="$PWD/$build/tools/trevlin/trevlin"
[ -x "$trevlin" ] || { echo "build the trevlin target first" >&2; exit 2; }
app=""
stop_own_children() { [ -z "$app" ] || kill "$app" 2>/dev/null || true; }
source bench/private_display.sh
mkdir -p "$XDG_CONFIG_HOME/openbox"
rc="$XDG_CONFIG_HOME/openbox/rc.xml"
# The user's own file: the system's with Alt-Tab rebound to their own taste.
sed 's|<keybind key="A-Tab">|<keybind key="Mod1-Tab"><!-- mine -->|' /etc/xdg/openbox/rc.xml >"$rc"
cp "$rc" "$state/original.xml"
openbox >/dev/null 2>&1 & pids+=("$!")
sleep 1

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
wait_for() { # wait_for SECONDS COMMAND...: polls every 10 ms
  local until=$(( $(now_ms) + $1 * 1000 )); shift
  until "$@"; do [ "$(now_ms)" -lt "$until" ] || return 1; sleep 0.01; done
}
released() { ! grep -q 'Mod1-Tab' "$rc"; }
restored() { cmp -s "$rc" "$state/original.xml"; }
ready() { grep -q 'Trevlin: ready' "$state/trevlin.log" && released; }
watched() { grep -qa -- "--watchdog.$app" /proc/[0-9]*/cmdline 2>/dev/null; }

times=()
restored_count=0
not_ready=0
for round in $(seq "$rounds"); do
  "$trevlin" --verbose >"$state/trevlin.log" 2>&1 & app=$!
  if ! wait_for 20 ready || ! wait_for 5 watched; then
    not_ready=$((not_ready + 1))
    kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; app=""
    wait_for 5 restored || "$trevlin" --restore-shortcuts
    continue
  fi
  start=$(date +%s%N)
  kill -KILL "$app"; wait "$app" 2>/dev/null || true; app=""
  if wait_for 5 restored; then
    end=$(date +%s%N)
    restored_count=$((restored_count + 1))
    times+=("$(( (end - start) / 1000 ))")
  else
    echo "round $round: not restored within 5 s" >&2
    "$trevlin" --restore-shortcuts
  fi
done

echo "kill -9 of a running trevlin, $rounds rounds (not ready: $not_ready):"
echo "  openbox's Alt-Tab restored byte for byte: $restored_count of $((rounds - not_ready))"
if [ "${#times[@]}" -gt 0 ]; then
  printf '%s\n' "${times[@]}" | sort -n | awk '
    { t[NR] = $1 }
    END {
      median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "  time to restore: median %.0f ms, min %.0f ms, max %.0f ms\n", median / 1000, t[1] / 1000, t[NR] / 1000
    }'
fi
echo "machine load: $(uptime)"

# Sourced by the desktop benchmark scripts: a private Xvfb on a free display (-displayfd), a
# private HOME and XDG folders, no session bus. Whatever the caller starts goes into `pids`; on
# exit those and the X server are stopped by pid (never by name) and the private folder removed.
# A caller with more to stop first defines `stop_own_children`.
state="$(mktemp -d)"
pids=()
stop_private_display() {
  if declare -F stop_own_children >/dev/null; then stop_own_children; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap stop_private_display EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3; pids+=("$xvfb")
display=""
for _ in $(seq 100); do display="$(head -n 1 <&3 || true)"; [ -n "$display" ] && break; sleep 0.05; done
exec 3<&-
[ -n "$display" ] || { echo "no X server" >&2; exit 1; }
export DISPLAY=":$display" HOME="$state" XDG_CONFIG_HOME="$state/.config" XDG_DATA_HOME="$state/.local/share"
export XDG_STATE_HOME="$state/.local/state" XDG_RUNTIME_DIR="$state/run" DBUS_SESSION_BUS_ADDRESS="disabled:"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" && chmod 700 "$XDG_RUNTIME_DIR"

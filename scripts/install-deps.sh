#!/usr/bin/env bash
# Installs the Debian 12 packages Trevlin builds and tests with. Skips apt when all are present.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libicu-dev liburiparser-dev
  # the real desktop: xcb and xkbcommon for the X11 backend, Qt 6 for the windows and HTTPS
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-randr0-dev libxcb-xinput-dev
  libxcb-xtest0-dev libxcb-xkb-dev libxcb-keysyms1-dev libxkbcommon-dev libxkbcommon-x11-dev libpng-dev
  qt6-base-dev
  # tests on a real X server: Xvfb, window managers, a tray host, a session bus, fonts for
  # Latin, Cyrillic, Greek and CJK titles, and the TLS test server's tools
  xvfb xauth openbox xfwm4 trayer xdotool dbus dbus-x11 x11-utils fonts-dejavu-core fonts-noto-cjk
  python3 openssl ca-certificates
  # gsettings and GNOME's schemas (the motion setting, GNOME's window-manager bindings) and
  # xfconf (xfwm4's bindings)
  libglib2.0-bin gsettings-desktop-schemas xfconf
  # side-by-side benchmarks (the key-to-paint observer watches the panel with X Damage)
  fzf time libxcb-damage0-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

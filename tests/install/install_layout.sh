#!/usr/bin/env bash
# What `cmake --install` and the Debian package put where: the program, the HTTPS module where
# the program looks for it (its folder plus the relative path compiled into it), the desktop
# entry and the icons.
#   install_layout.sh BUILD_DIR MODULES_FROM_BINDIR
set -euo pipefail
build="$1"
modules_from_bindir="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix/usr" >/dev/null
expect() { [ -e "$1" ] || { echo "missing after install: ${1#"$prefix"}" >&2; exit 1; }; }
expect "$prefix/usr/bin/trevlin"
expect "$prefix/usr/bin/$modules_from_bindir/trevlin-https.so"
expect "$prefix/usr/share/applications/trevlin.desktop"
for size in 16 22 24 32 48 64 128 256; do
  expect "$prefix/usr/share/icons/hicolor/${size}x${size}/apps/trevlin.png"
done
# The module exports its entry point and nothing of ours besides.
exported="$(nm -D --defined-only "$prefix/usr/bin/$modules_from_bindir/trevlin-https.so" |
  awk '{print $3}' | grep -i trevlin || true)"
[ "$exported" = "trevlin_https_create_client" ] || {
  echo "the module exports: $exported" >&2
  exit 1
}

# The package holds the same layout under /usr.
if command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$build" && cpack -B "$prefix/package" >/dev/null)
  deb="$(ls "$prefix"/package/trevlin_*.deb)"
  contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
  module="$(realpath -m --relative-to=/ "/usr/bin/$modules_from_bindir/trevlin-https.so")"
  for path in ./usr/bin/trevlin "./$module" ./usr/share/applications/trevlin.desktop; do
    grep -qx "$path" <<<"$contents" || { echo "the package lacks $path" >&2; exit 1; }
  done
fi
echo "install layout: ok"

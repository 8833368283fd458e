#!/usr/bin/env bash
# Installs what Velune needs on Debian 12 (only what is missing), installs the
# locked npm packages and builds into build/. Used by run.sh and test.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

packages=(
  g++ cmake make pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libsqlite3-dev libgdk-pixbuf-2.0-dev
  libx11-dev libxtst-dev libgtest-dev
  # Reading the archives other journals export (ZIP), in the import.
  libarchive-dev
  webkit2gtk-driver xvfb xauth fonts-dejavu-core dbus-daemon
  # A window manager that draws title bars, for the window's own screen tests.
  openbox
  # The sound screen: WAV and mp3 demuxers and decoders for the media element,
  # and the certificate tool for the test's own HTTPS server.
  gstreamer1.0-plugins-good openssl
  nodejs npm
  # The teachings and the intention banner draw their icons as emoji.
  fonts-noto-color-emoji
  # Desktop integration: icons rendered at build time, the package's library
  # dependencies, the validators, and the accessibility tree the installed
  # application is checked through.
  librsvg2-bin dpkg-dev desktop-file-utils appstream
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 x11-utils
  # The update service: HTTPS, the manifest, signatures; its tests make
  # signatures, a certificate authority and small packages at run time.
  libsoup-3.0-dev libjson-glib-dev libsodium-dev minisign openssl
  # The damaged-journal tests make another program's database with Python's
  # own SQLite module.
  python3
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    # A Node.js installed outside Debian's packages is fine as it is.
    if [[ "$package" == nodejs || "$package" == npm ]] && command -v "${package/nodejs/node}" >/dev/null; then
      continue
    fi
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Reinstall the npm packages only when the lock file changed since the last install.
stamp=node_modules/.velune-lock
if [[ ! -f "$stamp" ]] || ! cmp -s package-lock.json "$stamp"; then
  # None of the packages needs an install script; none is run.
  npm ci --no-audit --no-fund --ignore-scripts
  cp package-lock.json "$stamp"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

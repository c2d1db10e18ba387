#!/usr/bin/env bash
# Installs every Debian package the project builds, runs or tests with.
# Idempotent: when nothing is missing it touches neither the package lists nor the network.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config brotli
  # the layout check of the sources: scripts/format.sh needs this version
  clang-format-14
  # libraries
  libwebkit2gtk-4.1-dev libsecret-1-dev libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev
  libicu-dev libbrotli-dev libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth openbox x11-utils xdotool dbus dbus-x11 gnome-keyring libsecret-tools openssl
  # the keyring's own dialogs (gcr-prompter), which a keyring without a login collection opens
  gcr
  # programs the shell starts
  debianutils speech-dispatcher xdg-utils
  # fonts the pages draw with: the offline page's glyphs are colour emoji
  fonts-noto-color-emoji
  # redrawing the bundle icons (desktop-icons/make-icons.sh)
  librsvg2-bin icoutils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

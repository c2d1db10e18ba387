#!/usr/bin/env bash
# Runs a command against a Secret Service of its own:
#   with-secret-service.sh [--no-login-keyring] <command> [arguments...]
# The command gets a private HOME and XDG_* folders, a private D-Bus session bus, and a
# gnome-keyring-daemon (secrets only) whose login collection is unlocked. Everything is removed
# again when the command ends, whose exit code is passed on. Tests run in parallel this way,
# each with its own bus and keyring.
#
# With --no-login-keyring the keyring starts as on a fresh desktop whose login made none: there
# is no login collection, so no default one, and storing an entry makes the keyring ask for a new
# keyring's password in a dialog (gcr-prompter) on the display the command was given, if any.
set -euo pipefail

if [ "${1:-}" = "--inside-bus" ]; then
  keyring_kind=$2
  shift 2
  if [ "$keyring_kind" = login ]; then
    # The password only unlocks this throw-away keyring; it is fed on standard input, as a
    # desktop's login would. The display is hidden from the daemon so it never tries to prompt.
    printf 'kavel-test-keyring' | env -u DISPLAY -u WAYLAND_DISPLAY \
      gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  else
    gnome-keyring-daemon --foreground --components=secrets </dev/null >/dev/null 2>&1 &
  fi
  keyring=$!
  trap 'kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true' EXIT
  for _ in $(seq 1 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
       grep -q 'boolean true'; then
      break
    fi
    sleep 0.05
  done
  set +e
  "$@"
  status=$?
  set -e
  exit "$status"
fi

keyring_kind=login
if [ "${1:-}" = "--no-login-keyring" ]; then
  keyring_kind=none
  shift
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/kavel-secret-service-XXXXXX")
cleanup() { rm -rf "$root"; }
trap cleanup EXIT
mkdir -p "$root/home" "$root/runtime" "$root/data" "$root/config" "$root/cache" "$root/state"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" XDG_DATA_HOME="$root/data" \
  XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
set +e
dbus-run-session -- "$0" --inside-bus "$keyring_kind" "$@"
status=$?
set -e
exit "$status"

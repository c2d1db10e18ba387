#!/usr/bin/env bash
# Tries the shell by hand on this desktop's display, against the local platform stand-in:
#   scripts/try.sh [arguments for the program...]
# Builds the test variant of the program and the stand-in, and starts the stand-in with one
# account (printed below, with its password), a Secret Service on a D-Bus session of its own, and
# the test variant with its three settings pointing at them. Every folder the program, the
# stand-in and the Secret Service write to lies in one temporary folder; the user's own keyring,
# browser data and sign-in are not touched. Closing the window, or Ctrl-C, ends everything this
# script started (second instances started with the printed command too) and removes the folder.
#
# KAVEL_TRY_PORT gives the stand-in a port of its choosing (else a free one). KAVEL_BUILD_DIR
# names the build folder, as for build.sh; with KAVEL_TRY_PREBUILT=1 the programs there are used
# as they are, without installing or building anything.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "try.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run it in a desktop session." >&2
  exit 2
fi

dir="${KAVEL_BUILD_DIR:-build}"
case "$dir" in /*) build=$dir ;; *) build=$root/$dir ;; esac
if [ "${KAVEL_TRY_PREBUILT:-0}" != 1 ]; then
  scripts/install-deps.sh
  scripts/build.sh kavel-worldloom-test kavel-standin
fi

email=tester@example.com
password=kavel-try

work=$(mktemp -d "${TMPDIR:-/tmp}/kavel-try.XXXXXX")
marker="KAVEL_SIGNIN_DIR=$work/signin"
pids=()
# The processes that carry this run's sign-in folder in their environment: every instance of the
# program started through "$work/kavel", here or from another terminal, and whatever they started
# in turn (the web engine's processes among them). A process id that someone else has taken
# over since does not carry it.
marked() {
  grep -lzxF "$marker" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}
# Ends what this script started: the program's instances first, then the stand-in, the Secret
# Service and the bus; then removes the folder.
cleanup() {
  trap - EXIT INT TERM HUP
  local left i round signal=TERM
  for round in $(seq 1 60); do
    left=$(marked)
    [ -n "$left" ] || break
    # What has not gone within two seconds is killed.
    [ "$round" -le 40 ] || signal=KILL
    # shellcheck disable=SC2086
    kill -s "$signal" $left 2>/dev/null || true
    sleep 0.05
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/state" "$work/runtime" "$work/signin"
chmod 700 "$work/runtime"

# A bus with no services to start on demand, so that nothing but the Secret Service below
# lives on it and nothing is left running when it ends.
cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=3 3>"$work/bus-address" \
  2>"$work/bus.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/bus-address" ] && break; sleep 0.05; done
[ -s "$work/bus-address" ] || { echo "try.sh: the D-Bus session did not start" >&2; exit 1; }
bus="unix:path=$work/bus"

# The same folders for the keyring as for the program, so that it keeps its keyring, and its
# control socket, in the temporary folder. The password only unlocks this throw-away keyring;
# the display is hidden from the daemon so that it never prompts.
private=(HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
  DBUS_SESSION_BUS_ADDRESS="$bus")
printf 'kavel-try-keyring' | env -u DISPLAY -u WAYLAND_DISPLAY "${private[@]}" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  if DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
       /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
     grep -q 'boolean true'; then
    break
  fi
  sleep 0.05
done

"$build/kavel-standin" ${KAVEL_TRY_PORT:+--port "$KAVEL_TRY_PORT"} --account "$email:$password" "$work/standin" \
  >"$work/standin.out" 2>"$work/standin.log" &
pids+=($!)
for _ in $(seq 1 200); do
  [ "$(wc -l <"$work/standin.out")" -ge 2 ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.05
done
if [ "$(wc -l <"$work/standin.out")" -lt 2 ]; then
  echo "try.sh: the stand-in did not start:" >&2
  cat "$work/standin.log" >&2
  exit 1
fi
origin=$(sed -n 1p "$work/standin.out")
ca_file=$(sed -n 2p "$work/standin.out")

# The program finds the display as it is now, whatever its folders become: Xlib looks for its
# authority in HOME, and a Wayland display's name is looked up in XDG_RUNTIME_DIR.
xauthority=${XAUTHORITY:-$HOME/.Xauthority}
wayland=${WAYLAND_DISPLAY:-}
case "$wayland" in "" | /*) ;; *) wayland=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$wayland ;; esac

# The program as the second terminal starts it too: one command that carries every setting.
{
  echo '#!/usr/bin/env bash'
  echo "# The test variant of the program, as scripts/try.sh set it up (until it ends)."
  printf 'export %q\n' "${private[@]}"
  printf 'export %q\n' "$marker" "KAVEL_TEST_WEB_ORIGIN=$origin" "KAVEL_TEST_CA_FILE=$ca_file" \
    "KAVEL_TEST_VAULT_SERVICE=ir.kavel.desktop.signin.test" "XAUTHORITY=$xauthority" "TMPDIR=$work"
  [ -z "$wayland" ] || printf 'export %q\n' "WAYLAND_DISPLAY=$wayland"
  # No accessibility bus, settings daemon or virtual file system lives on the private bus.
  echo 'export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GIO_USE_VFS=local'
  echo "exec $(printf %q "$build/kavel-worldloom-test") \"\$@\""
} >"$work/kavel"
chmod +x "$work/kavel"

cat <<EOF
The platform stand-in serves $origin
Sign in on the wall with
  email:    $email
  password: $password
In a second terminal, while the window is open:
  a second window, signed in without a password:
    $work/kavel
  whether a shared sign-in exists:
    $work/kavel --kavel-signin-state
  sign out everywhere, which sends every window back to the wall:
    $work/kavel --kavel-signout
Close the window, or press Ctrl-C here, to end it all.
EOF

"$work/kavel" "$@" &
pids+=($!)
status=0
wait "${pids[-1]}" || status=$?
exit "$status"

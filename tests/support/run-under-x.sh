#!/usr/bin/env bash
# Runs one command on a private X display (Xvfb, no TCP) with the Openbox window manager, so that
# maximizing, focus and framing behave as on a desktop, then stops both. The display number is
# chosen by Xvfb itself, so that tests can run side by side.
#
#   run-under-x.sh <command> [arguments...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/x-display.XXXXXX")
xvfb_pid=""
wm_pid=""
# Each step may fail (a server that already died), and none may stop the others: under `set -e`
# a failing `wait` would otherwise skip the removal of the folder.
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Without -noreset the server starts over each time its last client leaves, and refuses the
# clients that connect meanwhile: the first look for the window manager below could end before
# the window manager had connected, which then found no display and ended, and the test ran on a
# desktop without one.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1920x1080x24 -auth /dev/null 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
# A loaded machine may take its time; a window manager that has ended will not come.
for _ in $(seq 1 300); do
  wm_ready && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
# Maximizing, focus and frames mean nothing without a window manager, so no test runs without one.
wm_ready || { echo "Openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }

# The engine's switches as the shell sets them, and no accessibility bus to look for.
export WEBKIT_DISABLE_DMABUF_RENDERER="${WEBKIT_DISABLE_DMABUF_RENDERER-1}"
export WEBKIT_DISABLE_COMPOSITING_MODE="${WEBKIT_DISABLE_COMPOSITING_MODE-1}"
export NO_AT_BRIDGE=1

status=0
"$@" || status=$?
exit "$status"

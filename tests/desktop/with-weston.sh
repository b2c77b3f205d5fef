#!/usr/bin/env bash
# with-weston.sh COMMAND [ARG...]
# Runs COMMAND as a client of a Wayland compositor of its own: weston's headless backend on a
# socket in the runtime folder, with no X display, so that Qt has Wayland alone. Meant to run
# inside tests/support/private-session.sh, whose runtime folder and session bus are the test's.
# The compositor is started and stopped here; the exit status is COMMAND's.
set -euo pipefail

if ! command -v weston >/dev/null 2>&1; then
  echo "with-weston: weston is not installed" >&2
  exit 1
fi
: "${XDG_RUNTIME_DIR:?with-weston: no runtime folder}"

socket="orvandel-test-$$"
log="$XDG_RUNTIME_DIR/weston.log"
weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
  --width=1600 --height=1000 >"$log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 200); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "with-weston: no Wayland socket" >&2; cat "$log" >&2; exit 1; }

status=0
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland "$@" || status=$?
exit $status

#!/usr/bin/env bash
# with-window-manager.sh COMMAND [ARG...]
# Runs COMMAND on the X display named by DISPLAY (a virtual one, from xvfb-run) with openbox
# managing its windows, as a desktop would: it frames them, keeps windows marked "above" on top
# and gives the keyboard to the window it activates. Openbox is started and stopped here; the
# exit status is COMMAND's.
set -euo pipefail

: "${DISPLAY:?with-window-manager: no X display}"
if ! command -v openbox >/dev/null 2>&1; then
  echo "with-window-manager: openbox is not installed" >&2
  exit 1
fi

config=$(mktemp -d)
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$config/openbox.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null || true; rm -rf "$config"' EXIT

# Openbox has taken over once it names itself on the root window.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    cat "$config/openbox.log" >&2
    exit 1
  fi
  sleep 0.05
done

status=0
"$@" || status=$?
exit $status

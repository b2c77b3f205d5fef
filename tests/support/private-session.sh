#!/usr/bin/env bash
# private-session.sh [--keyring | --stalled-keyring] COMMAND [ARG...]
# Runs COMMAND in a D-Bus session of its own, with a fresh home and XDG folders (temporary files
# too), and with --keyring an unlocked GNOME Keyring (Secret Service) on that bus; with
# --stalled-keyring something that holds the Secret Service's name and never answers. Nothing
# reaches the user's own bus or keyring. The bus starts no service on demand, so without either
# no Secret Service answers at all, and no unlock prompt can be shown. Everything started here
# is stopped here; the exit status is COMMAND's.
set -euo pipefail

# Waits until the Secret Service's name has an owner on the session bus, or gives up when the
# process `$1` that should take it has ended, showing its log `$2`.
await_secret_service() {
  for _ in $(seq 1 200); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; then
      return 0
    fi
    kill -0 "$1" 2>/dev/null || { cat "$2" >&2; exit 1; }
    sleep 0.05
  done
  echo "private-session: no Secret Service on the bus" >&2
  exit 1
}

if [ "${1:-}" = --inside ]; then
  keyring=$2
  shift 2
  if [ "$keyring" = stalled ]; then
    /usr/bin/python3 "$(dirname "$0")/stalled-secret-service.py" >"$HOME/keyring.log" 2>&1 &
    keyring_pid=$!
    trap 'kill "$keyring_pid" 2>/dev/null; wait "$keyring_pid" 2>/dev/null || true' EXIT
    await_secret_service "$keyring_pid" "$HOME/keyring.log"
  fi
  if [ "$keyring" = yes ]; then
    # The password on standard input creates and unlocks the login keyring in the fresh home.
    gnome-keyring-daemon --foreground --unlock --components=secrets <<<"private session" \
      >"$HOME/keyring.log" 2>&1 &
    keyring_pid=$!
    trap 'kill "$keyring_pid" 2>/dev/null; wait "$keyring_pid" 2>/dev/null || true' EXIT
    await_secret_service "$keyring_pid" "$HOME/keyring.log"
  fi
  status=0
  "$@" || status=$?
  exit $status
fi

keyring=no
case "${1:-}" in
  --keyring) keyring=yes; shift ;;
  --stalled-keyring) keyring=stalled; shift ;;
esac

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$home/tmp"
mkdir -m 700 "$home/runtime"
cat >"$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
  TMPDIR="$home/tmp" \
  ORVANDEL_TEST_PRIVATE_BUS=1 \
  dbus-run-session --config-file="$home/bus.conf" -- "$0" --inside "$keyring" "$@" || status=$?
exit $status

#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the demo need.
# With --packaging, also what scripts/package.sh needs to make and check the Debian packages.
# With --list, prints the packages it would install, one a line, and installs nothing
# (scripts/check-build-depends.py compares debian/control's Build-Depends with that list).
# Idempotent: silent when everything is present; runs `apt-get update` once only
# when something is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libcurl4-openssl-dev libjpeg62-turbo-dev libxlsxwriter-dev zlib1g-dev libasound2-dev
  libmicrohttpd-dev libsqlite3-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-noto-cjk fonts-dejavu-core
  libxcb1-dev xvfb xauth xdg-utils imagemagick wrk valgrind curl python3 python3-openpyxl dbus-daemon dbus-bin
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools python3-dbus
  weston qt6-wayland openbox xdotool x11-utils qt6-translations-l10n at-spi2-core python3-pyatspi
)

packaging=0
list=0
for argument in "$@"; do
  case "$argument" in
    --packaging) packaging=1 ;;
    --list) list=1 ;;
    *) echo "usage: scripts/bootstrap.sh [--packaging] [--list]" >&2; exit 2 ;;
  esac
done
if [ $packaging -eq 1 ]; then
  packages+=(debhelper dpkg-dev lintian appstream desktop-file-utils)
fi
if [ $list -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "bootstrap: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Builds the Debian packages orvandel and orvandel-service from a Release build (debhelper, from
# debian/), checks debian/control's Build-Depends against that build (scripts/check-build-depends.py),
# writes the packages to dist/ and checks them with scripts/check-packages.py.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh --packaging

version=$(sed -n 's/^project(orvandel VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "package: CMakeLists.txt says version $version but debian/changelog says $changelog_version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)

# dpkg-buildpackage writes its results into the folder above the source, so it works on a copy
# of the source inside $work: nothing lands outside the clone, and the tree stays clean.
work=${ORVANDEL_PACKAGE_BUILD_DIR:-build-deb}
source_copy="$work/orvandel-$version"
rm -rf "$work"
mkdir -p "$source_copy"
tar -C . --exclude=./.git --exclude='./build*' --exclude=./dist --exclude="./$work" -cf - . |
  tar -C "$source_copy" -xf -

log="$work/dpkg-buildpackage.log"
echo "package: building orvandel $version (log in $log)"
if ! (cd "$source_copy" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is in $log" >&2
  exit 1
fi

# Build-Depends must be what this build used, and what the bootstrap installs: a package used here
# only because an earlier build left it installed would be missing on a fresh machine.
python3 scripts/check-build-depends.py "$source_copy/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"

mkdir -p dist
rm -f dist/orvandel_*.deb dist/orvandel-service_*.deb
packages=("dist/orvandel_${version}_${arch}.deb" "dist/orvandel-service_${version}_${arch}.deb")
for deb in "${packages[@]}"; do
  cp "$work/$(basename "$deb")" "$deb"
done

python3 scripts/check-packages.py "${packages[@]}"
ls -l "${packages[@]}"

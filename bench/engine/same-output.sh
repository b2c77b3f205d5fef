#!/usr/bin/env bash
# Checks that two builds of orvandel-render give byte-identical output: the JSON and both PNGs of
# every reply in tests/engine/fixtures, as both chart kinds, with the default settings, the other
# two signal frequencies (one of them without the long/short marks) and at scale 2; and of the
# damaged and odd replies that odd_replies.py makes from the samples, as both kinds. Run it with
# the build before a change of the engine and the build after it:
#
#   bench/engine/same-output.sh build-before/tools/render/orvandel-render build-release/tools/render/orvandel-render
#
# Prints each output that differs and exits 1 if any does.
set -euo pipefail
cd "$(dirname "$0")/../.."

[ $# -eq 2 ] || { echo "usage: bench/engine/same-output.sh BEFORE-RENDER AFTER-RENDER" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 bench/engine/odd_replies.py "$work/odd"

render() { # render BIN OUT REPLY KIND [OPTIONS...]
  local bin=$1 out=$2 reply=$3 kind=$4
  shift 4
  mkdir -p "$out"
  "$bin" --kind "$kind" "$@" --png-dir "$out" "$reply" >"$out/out.json" 2>/dev/null || echo "exit $?" >"$out/status"
}

render_all() { # render_all BIN DIR
  for reply in tests/engine/fixtures/*.json; do
    for kind in 1 2; do
      i=0
      for options in "" "--frequency 1" "--frequency 2 --no-longshort" "--scale 2"; do
        # shellcheck disable=SC2086 # the options are separate words
        render "$1" "$2/$(basename "$reply" .json).kind$kind.$i" "$reply" "$kind" $options
        i=$((i + 1))
      done
    done
  done
  for reply in "$work"/odd/*.json; do
    for kind in 1 2; do
      render "$1" "$2/odd.$(basename "$reply" .json).kind$kind" "$reply" "$kind"
    done
  done
}

render_all "$1" "$work/before"
render_all "$2" "$work/after"

compared=0
differing=0
while IFS= read -r file; do
  compared=$((compared + 1))
  if ! cmp -s "$work/before/$file" "$work/after/$file"; then
    echo "differs: $file"
    differing=$((differing + 1))
  fi
done < <(cd "$work/before" && find . -type f | sort)
[ "$(cd "$work/before" && find . -type f | wc -l)" -eq "$(cd "$work/after" && find . -type f | wc -l)" ] ||
  { echo "the two builds wrote different sets of files" >&2; differing=$((differing + 1)); }

echo "$compared outputs compared, $differing differ"
[ "$differing" -eq 0 ]

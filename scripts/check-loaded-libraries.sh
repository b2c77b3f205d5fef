#!/usr/bin/env bash
# check-loaded-libraries.sh PROGRAM LIBRARY...: fails when PROGRAM would load one of the named shared
# libraries (a prefix of the file name, such as libQt6Widgets), directly or through another library.
set -euo pipefail
program=$1
shift
loaded=$(ldd "$program")
status=0
for library in "$@"; do
    if found=$(grep -o "^[[:space:]]*$library[^ ]*" <<<"$loaded"); then
        echo "$(basename "$program") loads $(echo $found) although it must not" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "$(basename "$program") loads none of: $*"
exit $status

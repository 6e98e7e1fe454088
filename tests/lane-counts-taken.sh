#!/bin/sh
# Takes pairs of executables built alike but for the test-only lane counts,
# and fails where both have the same main: the counts were not taken, and
# the small-lane tests would test the full build again.
set -eu
main() {
    objdump -d --no-show-raw-insn "$1" | awk '/^[0-9a-f]+ <main>:$/ { on = 1 } on && /^$/ { exit } on'
}
while [ $# -ge 2 ]; do
    full=$(main "$1")
    [ -n "$full" ] || { echo "$1: no main in the symbol table" >&2; exit 1; }
    if [ "$full" = "$(main "$2")" ]; then
        echo "$2: main is that of $1: the lane counts were not taken" >&2
        exit 1
    fi
    shift 2
done

#!/bin/sh
# Takes pairs of executables built alike but for one test-only lane setting,
# and fails where both have the same main: the setting was not taken, and
# the small-lane tests would test the shipped lanes again.
# Usage: lane-counts-taken.sh A B [A B ...]
set -eu
. "$(dirname "$0")/lib.sh"
while [ $# -ge 2 ]; do
    first=$(main_of "$1")
    second=$(main_of "$2")
    [ "$first" != "$second" ] || fail "$2: main is that of $1: its lane setting was not taken"
    shift 2
done

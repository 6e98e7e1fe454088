#!/bin/sh
# Every file is compiled with the warnings that CMakeLists.txt sets for
# all of them, which CI makes errors: -Wall, -Wextra, -Wpedantic and
# -Wconversion.
# Usage: warnings.sh COMPILE-COMMANDS-JSON
set -eu
. "$(dirname "$0")/lib.sh"
commands=$(grep -F '"command"' "$1" || true)
[ -n "$commands" ] || fail "$1: no compile commands"
for flag in -Wall -Wextra -Wpedantic -Wconversion; do
    without=$(echo "$commands" | grep -Ev -- " $flag( |\")" || true)
    [ -z "$without" ] || fail "compiled without $flag: $(echo "$without" | head -n 2)"
done

#!/bin/sh
# The manual page renders without a single warning, by groff and by man,
# and each of its examples, a line "$ command" and the lines it prints
# (standard output and standard error), holds of the built program.
# Usage: manual.sh PAGE DIRECTORY-HOLDING-a
set -eu
. "$(dirname "$0")/lib.sh"
page=$1
bin=$(cd "$2" && pwd)

warnings=$( { groff -man -ww -z "$page"; } 2>&1)
warnings=$warnings$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1)
[ -z "$warnings" ] || fail "$warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The examples as they read, with groff's \- for a minus sign and \e for a
# backslash; any other escape would be compared as it stands, and fail.
awk '/^\.EE$/ { on = 0 } on; /^\.EX$/ { on = 1 }' "$page" | sed 's/\\-/-/g; s/\\e/\\/g' >"$work/examples"
grep -q '^\$ ' "$work/examples" || fail "$page: no examples"

# check: runs the command gathered so far and compares what it printed.
check() {
    [ -n "$command" ] || return 0
    got=$(cd "$work" && PATH=$bin:$PATH sh -c "$command" 2>&1 || true)
    [ "$got" = "$want" ] || fail "$page: '\$ $command' printed '$got', not '$want'"
}
command=
want=
while IFS= read -r line; do
    case $line in
    '$ '*)
        check
        command=${line#\$ }
        want=
        ;;
    *) want=${want:+$want
}$line ;;
    esac
done <"$work/examples"
check

#!/bin/sh
# The manual page was configured from a.1.in: no @VARIABLE@ is left, its
# footer names the project's version and its NAME line the project's
# description. It renders without a single warning, by groff and by man,
# and each of its examples, a line "$ command" and the lines it prints
# (standard output and standard error), holds of the built program.
# Usage: manual.sh PAGE DIRECTORY-HOLDING-a VERSION DESCRIPTION
set -eu
. "$(dirname "$0")/lib.sh"
page=$1
bin=$(cd "$2" && pwd)
version=$3
description=$4

left=$(grep -En '@[A-Za-z_]+@' "$page" || true)
[ -z "$left" ] || fail "$page: not configured: $left"
# ASCII, for - and ^ as they are in the description; it has no middle dot.
text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
echo "$text" | grep -Eq "^a $version +" || fail "$page: the footer does not name a $version"
echo "$text" | grep -qxF "       a - $description" || fail "$page: NAME is not 'a - $description'"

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

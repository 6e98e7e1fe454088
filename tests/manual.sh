#!/bin/sh
# The manual page was configured from a.1.in: no @VARIABLE@ is left, its
# footer names the project's version and its NAME line the project's
# description, its minus signs and carets printed as such. It renders
# without a single warning, by groff and by man. The statuses in EXIT
# STATUS are the built program's, and each of its examples, a line
# "$ command" and the lines it prints (standard output and standard
# error), holds of it.
# Usage: manual.sh PAGE DIRECTORY-HOLDING-a VERSION DESCRIPTION
set -eu
. "$(dirname "$0")/lib.sh"
page=$1
bin=$(cd "$2" && pwd)
version=$3
description=$4

left=$(grep -En '@[A-Za-z_]+@' "$page" || true)
[ -z "$left" ] || fail "$page: not configured: $left"
# For a terminal that takes UTF-8, with - and ^ as a hyphen (U+2010) and a
# modifier letter (U+02C6), as some groff print them: a minus sign or a
# caret prints as ASCII only where written \- or \(ha.
text=$(sed '/^\.TH /a\
.char - \\[u2010]\
.char ^ \\[u02C6]' "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null)
echo "$text" | grep -Eq "^a $version +" || fail "$page: the footer does not name a $version"
echo "$text" | grep -qxF "       a - $description" || fail "$page: NAME is not 'a - $description'"

warnings=$( { groff -man -ww -z "$page"; } 2>&1)
warnings=$warnings$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1)
[ -z "$warnings" ] || fail "$warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# EXIT STATUS tags the status of a run that writes its line, then that of
# one that cannot read or cannot write, and says what a shell shows where
# a file-size limit ends a by SIGXFSZ.
tags=$(awk '/^\.SH/ { on = /EXIT STATUS/; next } on && tag { print } { tag = /^\.TP$/ }' "$page")
# status COMMAND: the status of sh -c COMMAND, a on its PATH.
status() { (PATH=$bin:$PATH sh -c "$1" >/dev/null 2>&1) && echo 0 || echo $?; }
written=$(status 'echo 8 | a')
unread=$(status 'a </')
unwritten=$(status 'echo 8 | a >/dev/full')
[ "$unwritten" = "$unread" ] || fail "a: status $unread where it cannot read, $unwritten where it cannot write"
[ "$tags" = "$written
$unread" ] || fail "$page: EXIT STATUS tags $(echo $tags), where a's statuses are $written and $unread"
limited=$(status "ulimit -f 0; echo 8 | env --default-signal=XFSZ a >$work/limited")
[ "$limited" -gt 128 ] || fail "a: status $limited at a file-size limit, where SIGXFSZ should end it"
sed -n '/^\.SH EXIT STATUS/,/^\.SH EXAMPLES/p' "$page" | grep -q "status $limited\>" ||
    fail "$page: EXIT STATUS does not say that a shell shows status $limited at a file-size limit"
# The examples as they read, with groff's \- for a minus sign and \e for a
# backslash; any other escape would be compared as it stands, and fail.
awk '/^\.EE$/ { on = 0 } on; /^\.EX$/ { on = 1 }' "$page" >"$work/source"
bare=$(grep -E '(^|[^\\])-|\^' "$work/source" || true)
[ -z "$bare" ] || fail "$page: an example's - or ^ not written \\- or \\(ha: $bare"
sed 's/\\-/-/g; s/\\e/\\/g' "$work/source" >"$work/examples"
examples=$(grep -c '^\$ ' "$work/examples" || true)
[ "$examples" -gt 0 ] || fail "$page: no examples"

# check: runs the command gathered so far and compares what it printed.
check() {
    [ -n "$command" ] || return 0
    got=$(cd "$work" && PATH=$bin:$PATH sh -c "$command" 2>&1 || true)
    [ "$got" = "$want" ] || fail "$page: '\$ $command' printed '$got', not '$want'"
    checked=$((checked + 1))
}
command=
want=
checked=0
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
[ "$checked" = "$examples" ] || fail "$page: $checked of its $examples examples checked"

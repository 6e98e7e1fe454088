#!/bin/sh
# Checks the ELF headers of a built executable: position independent, static
# (no interpreter, no shared libraries), read-only relocations bound at start
# (GNU_RELRO and BIND_NOW), and a stack that is not executable.
set -eu
exe=$1
fail() {
    echo "$exe: $*" >&2
    exit 1
}

header=$(readelf -hW "$exe")
segments=$(readelf -lW "$exe")
dynamic=$(readelf -dW "$exe")

echo "$header" | grep -Eq '^ *Type: *DYN ' || fail "not position independent"
echo "$dynamic" | grep -Eq 'FLAGS_1\).*\<PIE\>' || fail "not marked PIE"
! echo "$segments" | grep -q 'INTERP' || fail "has a program interpreter"
! echo "$dynamic" | grep -q '(NEEDED)' || fail "needs a shared library"
echo "$segments" | grep -Eq '^ *GNU_RELRO ' || fail "no GNU_RELRO segment"
echo "$dynamic" | grep -Eq '\(FLAGS\).*\<BIND_NOW\>|\(FLAGS_1\).*\<NOW\>' || fail "no BIND_NOW"
stack=$(echo "$segments" | awk '$1 == "GNU_STACK" { print $(NF - 1) }')
[ -n "$stack" ] || fail "no GNU_STACK segment"
[ "$stack" = RW ] || fail "stack flags are $stack, not RW"

#!/bin/sh
# Checks the hardening that shows in a built executable: position
# independent and static (no interpreter, no shared libraries), relocations
# packed, read-only after start and bound then (GNU_RELRO and BIND_NOW), a
# stack that is not executable and, from GCC, in main the stack protector's
# check and the fortified printf. The fortify level and
# -fstack-clash-protection leave no mark that this could check in main.
# Usage: hardening.sh EXECUTABLE COMPILER-ID (as CMake names it)
set -eu
exe=$1
compiler=$2
fail() {
    echo "$exe: $*" >&2
    exit 1
}

header=$(readelf -hW "$exe")
segments=$(readelf -lW "$exe")
dynamic=$(readelf -dW "$exe")
main=$(objdump -d --no-show-raw-insn "$exe" | awk '/^[0-9a-f]+ <main>:$/ { on = 1 } on && /^$/ { exit } on')

echo "$header" | grep -Eq '^ *Type: *DYN ' || fail "not position independent"
echo "$dynamic" | grep -Eq 'FLAGS_1\).*\<PIE\>' || fail "not marked PIE"
! echo "$segments" | grep -q 'INTERP' || fail "has a program interpreter"
! echo "$dynamic" | grep -q '(NEEDED)' || fail "needs a shared library"
echo "$dynamic" | grep -Eq '\(RELR\)' || fail "relative relocations not packed"
echo "$segments" | grep -Eq '^ *GNU_RELRO ' || fail "no GNU_RELRO segment"
echo "$dynamic" | grep -Eq '\(FLAGS\).*\<BIND_NOW\>|\(FLAGS_1\).*\<NOW\>' || fail "no BIND_NOW"
stack=$(echo "$segments" | awk '$1 == "GNU_STACK" { print $(NF - 1) }')
[ -n "$stack" ] || fail "no GNU_STACK segment"
[ "$stack" = RW ] || fail "stack flags are $stack, not RW"
[ -n "$main" ] || fail "no main in the symbol table"
if [ "$compiler" = GNU ]; then
    echo "$main" | grep -q 'call.*<__stack_chk_fail>' || fail "main has no stack protector"
    echo "$main" | grep -q 'call.*<_*printf_chk>' || fail "main's printf is not fortified"
else
    # Clang fortifies no variadic call, and gives main a stack protector
    # only where an array is left on its stack once optimised.
    echo "$exe: built by $compiler: main's printf not fortified, its stack protector not checked"
fi

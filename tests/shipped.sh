#!/bin/sh
# Checks what a shipped executable is. Optimised as a Release build
# (a.cpp compiled with -O3, without -g) and carrying no debug sections.
# Hardened, as far as that shows in the executable: position independent
# and static (no interpreter, no shared libraries), relocations packed,
# read-only after start and bound then (GNU_RELRO and BIND_NOW), a stack
# that is not executable, a.cpp compiled with the stack protector, stack
# clash protection and _FORTIFY_SOURCE=3, and, from GCC, in main the
# fortified printf. The three flags are checked in a.cpp's compile command,
# as main need not show them: the stack protector leaves its check in main
# only where an array is left on main's stack once optimised, which need
# not be so; stack clash protection probes only a frame larger than a page,
# which main's is not; and the fortify level leaves no mark that this could
# check in main. The assembler's padding that keeps jumps off 32-byte
# boundaries is checked in the compile command too, -Wa, passing it from
# GCC. Nothing in a can throw, so it links none of the C++
# runtime's exception machinery (__cxa_throw and the unwinder and demangler
# it brings). The benchmark's peers, given after, are built as a
# is, so that they start alike: each is checked for the same hardening, as
# far as it shows outside main.
# Usage: shipped.sh EXECUTABLE COMPILER-ID (as CMake names it) COMPILE-COMMANDS-JSON [PEER...]
set -eu
. "$(dirname "$0")/lib.sh"
exe=$1
compiler=$2
commands=$3
shift 3

compile=$(grep -F '"command"' "$commands" | grep -F 'a.dir/a.cpp.o' || true)
[ -n "$compile" ] || fail "$commands: no compile command for a.cpp"
echo "$compile" | grep -Eq ' -O3( |$)' || fail "a.cpp not compiled with -O3: $compile"
! echo "$compile" | grep -Eq ' -g[^ ]*( |$)' || fail "a.cpp compiled with debug information: $compile"
echo "$compile" | grep -Eq ' -fstack-protector-strong( |$)' ||
    fail "a.cpp not compiled with the stack protector: $compile"
echo "$compile" | grep -Eq ' -fstack-clash-protection( |$)' ||
    fail "a.cpp not compiled with stack clash protection: $compile"
echo "$compile" | grep -Eq ' (-Wa,)?-mbranches-within-32B-boundaries( |$)' ||
    fail "a.cpp not compiled with -mbranches-within-32B-boundaries: $compile"
# Of the flags that define or undefine _FORTIFY_SOURCE, the last counts.
fortify=$(echo "$compile" | tr ' ' '\n' | grep -E '^-[DU]_FORTIFY_SOURCE(=|$)' | tail -n 1)
[ "$fortify" = -D_FORTIFY_SOURCE=3 ] ||
    fail "a.cpp not compiled with _FORTIFY_SOURCE=3 (last: ${fortify:-none}): $compile"
! readelf -SW "$exe" | grep -q '\.debug_' || fail "$exe: has debug sections"
! nm "$exe" | grep -Eq ' __cxa_throw$' || fail "$exe: links __cxa_throw: a.cpp calls something that may throw"

# hardened EXECUTABLE: what the link made of it.
hardened() {
    header=$(readelf -hW "$1")
    segments=$(readelf -lW "$1")
    dynamic=$(readelf -dW "$1")
    echo "$header" | grep -Eq '^ *Type: *DYN ' || fail "$1: not position independent"
    echo "$dynamic" | grep -Eq 'FLAGS_1\).*\<PIE\>' || fail "$1: not marked PIE"
    ! echo "$segments" | grep -q 'INTERP' || fail "$1: has a program interpreter"
    ! echo "$dynamic" | grep -q '(NEEDED)' || fail "$1: needs a shared library"
    echo "$dynamic" | grep -Eq '\(RELR\)' || fail "$1: relative relocations not packed"
    echo "$segments" | grep -Eq '^ *GNU_RELRO ' || fail "$1: no GNU_RELRO segment"
    echo "$dynamic" | grep -Eq '\(FLAGS\).*\<BIND_NOW\>|\(FLAGS_1\).*\<NOW\>' || fail "$1: no BIND_NOW"
    stack=$(echo "$segments" | awk '$1 == "GNU_STACK" { print $(NF - 1) }')
    [ -n "$stack" ] || fail "$1: no GNU_STACK segment"
    [ "$stack" = RW ] || fail "$1: stack flags are $stack, not RW"
}

for peer in "$exe" "$@"; do
    hardened "$peer"
done
main=$(main_of "$exe")
if [ "$compiler" = GNU ]; then
    echo "$main" | grep -q 'call.*<_*printf_chk>' || fail "$exe: main's printf is not fortified"
else
    # Clang, compiling C++ against this C library, fortifies no variadic
    # call.
    echo "$exe: built by $compiler: main's printf not fortified"
fi

#!/bin/sh
# Checks which compiler built the executable, by the note each compiler
# leaves in the .comment section. The compiler expected is
# A_EXPECTED_COMPILER where that is set, as each test preset sets it, so
# that a preset built by the wrong compiler fails; otherwise the one the
# tree was configured with. The C library's objects carry GCC's note
# whatever compiled a.cpp, so a GCC build shows as having no clang note.
# Usage: compiler.sh EXECUTABLE COMPILER-ID (as CMake names it)
set -eu
. "$(dirname "$0")/lib.sh"
exe=$1
expected=${A_EXPECTED_COMPILER-$2}

# The notes, one a line, without readelf's offsets.
notes=$(readelf -p .comment "$exe" | sed -n 's/^ *\[ *[0-9a-f]*\] *//p')
case $expected in
Clang) echo "$notes" | grep -q 'clang version' || fail "$exe: not built by clang, but by: $notes" ;;
GNU) ! echo "$notes" | grep -q 'clang version' || fail "$exe: built by clang, not GCC: $notes" ;;
*) fail "$exe: cannot tell whether $expected built it" ;;
esac

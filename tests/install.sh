#!/bin/sh
# Installs a build into a temporary prefix and checks what lands there.
set -eu
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/a" ] || { echo "no executable $prefix/bin/a" >&2; exit 1; }
[ -f "$prefix/share/man/man1/a.1" ] || { echo "no manual page $prefix/share/man/man1/a.1" >&2; exit 1; }
out=$(echo 8 | "$prefix/bin/a")
[ "$out" = 48 ] || { echo "installed a printed '$out' for 8" >&2; exit 1; }

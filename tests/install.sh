#!/bin/sh
# Installs a build into a temporary prefix, checks what lands there, then
# removes it the way the README says to uninstall. The build tree's
# install_manifest.txt, the record of a real install, is put back as it was.
set -eu
cmake=$1
build=$2
work=$(mktemp -d)
manifest=$build/install_manifest.txt
if [ -e "$manifest" ]; then
    cp -p "$manifest" "$work/manifest"
fi
restore() {
    if [ -e "$work/manifest" ]; then
        cp -p "$work/manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap restore EXIT
fail() {
    echo "$*" >&2
    exit 1
}

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/a" ] || fail "no executable $prefix/bin/a"
[ -f "$prefix/share/man/man1/a.1" ] || fail "no manual page $prefix/share/man/man1/a.1"
out=$(echo 8 | "$prefix/bin/a")
[ "$out" = 48 ] || fail "installed a printed '$out' for 8"

xargs -d '\n' rm -- <"$manifest"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "left after uninstalling: $left"

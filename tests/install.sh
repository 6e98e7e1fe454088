#!/bin/sh
# Installs into a temporary prefix, checks what lands there (the manual
# page as the build tree configured it, which tests/manual.sh checks), then
# removes it the way the README says to uninstall: first this build, to the
# default directories, then a fresh build configured with other ones, as a
# packager may choose. This build tree's install_manifest.txt, the record
# of a real install, is put back as it was.
# Usage: install.sh CMAKE BUILD-DIR SOURCE-DIR GENERATOR
set -eu
. "$(dirname "$0")/lib.sh"
cmake=$1
build=$2
source=$3
generator=$4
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

# install_and_remove TREE BINDIR MANDIR
install_and_remove() {
    prefix=$work/prefix
    "$cmake" --install "$1" --prefix "$prefix" >/dev/null
    [ -x "$prefix/$2/a" ] || fail "no executable $prefix/$2/a"
    [ -f "$prefix/$3/man1/a.1" ] || fail "no manual page $prefix/$3/man1/a.1"
    cmp -s "$1/a.1" "$prefix/$3/man1/a.1" || fail "the installed manual page is not $1/a.1"
    out=$(echo 8 | "$prefix/$2/a")
    [ "$out" = 48 ] || fail "installed a printed '$out' for 8"
    xargs -d '\n' rm -- <"$1/install_manifest.txt"
    left=$(find "$prefix" -type f)
    [ -z "$left" ] || fail "left after uninstalling: $left"
}

install_and_remove "$build" bin share/man

other=$work/other
"$cmake" -S "$source" -B "$other" -G "$generator" -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_MANDIR=doc/manuals >/dev/null
"$cmake" --build "$other" >/dev/null
install_and_remove "$other" games doc/manuals

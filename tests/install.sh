#!/bin/sh
# Installs into a temporary prefix with a space in its name, checks what
# lands there (the manual page as the build tree configured it, which
# tests/manual.sh checks), then removes it with the README's own uninstall
# command, read from README.md: first this build, to the default
# directories, then the same staged under DESTDIR, then a fresh build
# configured with other directories, as a packager may choose. This
# build tree's install_manifest.txt, the record of a real install, is put
# back as it was.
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
# The README's command reads build/release's manifest; here each tree's.
uninstall=$(grep -x "xargs .* <build/release/install_manifest.txt" "$source/README.md") ||
    fail "README.md: no uninstall command that reads build/release/install_manifest.txt"
uninstall=${uninstall% <*}

# install_and_remove TREE BINDIR MANDIR [STAGE]
# Staged, the install goes under DESTDIR=STAGE, and files of the same names
# in the prefix itself stand for a real install there: the uninstall must
# empty the stage and leave them as they were.
install_and_remove() {
    prefix="$work/a prefix"
    stage=${4-}
    if [ -n "$stage" ]; then
        mkdir -p "$prefix/$2" "$prefix/$3/man1"
        echo real >"$prefix/$2/a"
        echo real >"$prefix/$3/man1/a.1"
    fi
    DESTDIR=$stage "$cmake" --install "$1" --prefix "$prefix" >/dev/null
    root=$stage$prefix
    [ -x "$root/$2/a" ] || fail "no executable $root/$2/a"
    [ -f "$root/$3/man1/a.1" ] || fail "no manual page $root/$3/man1/a.1"
    cmp -s "$1/a.1" "$root/$3/man1/a.1" || fail "the installed manual page is not $1/a.1"
    out=$(echo 8 | "$root/$2/a")
    [ "$out" = 48 ] || fail "installed a printed '$out' for 8"
    sh -c "$uninstall <\"\$1\"" sh "$1/install_manifest.txt" || fail "uninstalling failed"
    if [ -n "$stage" ]; then
        for f in "$prefix/$2/a" "$prefix/$3/man1/a.1"; do
            [ "$(cat "$f" 2>/dev/null)" = real ] || fail "uninstalling the staged install removed $f"
        done
        left=$(find "$stage" -type f)
        rm -r "$prefix" "$stage"
    else
        left=$(find "$prefix" -type f)
    fi
    [ -z "$left" ] || fail "left after uninstalling: $left"
}

install_and_remove "$build" bin share/man
install_and_remove "$build" bin share/man "$work/stage"

other=$work/other
"$cmake" -S "$source" -B "$other" -G "$generator" -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_MANDIR=doc/manuals >/dev/null
"$cmake" --build "$other" >/dev/null
install_and_remove "$other" games doc/manuals

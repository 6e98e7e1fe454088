#!/bin/sh
# A tree configured with no build type is configured as Release, and one
# configured with a build type keeps it.
set -eu
cmake=$1
source=$2
generator=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for given in "" Debug; do
    want=${given:-Release}
    "$cmake" -S "$source" -B "$work/$want" -G "$generator" -DBUILD_TESTING=OFF \
        ${given:+-DCMAKE_BUILD_TYPE=$given} >/dev/null
    got=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$work/$want/CMakeCache.txt")
    [ "$got" = "$want" ] || { echo "build type '$given' configured as '$got'" >&2; exit 1; }
done

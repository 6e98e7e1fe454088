#!/bin/sh
# Compiles a.cpp at lane shapes that the registers cannot hold, each one
# count past its bound, and passes only where each compile fails with the
# loop's own refusal (its .error): a shape that assembled would share a
# register between lanes, or leave lanes out, and answer wrong. The cases:
# 7 scalar lanes; 16 stepped vectors at AVX-512, though its 32 registers
# would hold them; 8 vectors with factors of their own at AVX2, whose 16
# registers hold the step besides; 14 stepped vectors at SSE2, whose sum
# is in the fourteenth register. Compiled to an object, for the assembler
# to run.
# Usage: beyond-registers.sh COMPILER A.CPP
set -eu
. "$(dirname "$0")/lib.sh"
compiler=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
refusal="a lane shape beyond the registers"
for settings in "-DA_TEST_SCALAR_LANES=7" \
    "-DA_TEST_SET=3 -DA_TEST_VECTORS=16 -DA_TEST_OWN_FACTORS=0" \
    "-DA_TEST_SET=2 -DA_TEST_VECTORS=8 -DA_TEST_OWN_FACTORS=1 -DA_TEST_SCALAR_LANES=6" \
    "-DA_TEST_SET=0 -DA_TEST_VECTORS=14 -DA_TEST_OWN_FACTORS=0"; do
    if said=$("$compiler" -std=gnu++20 $settings -c "$source" -o "$work/a.o" 2>&1); then
        fail "$source compiled with $settings, beyond the registers"
    fi
    case $said in
    *"$refusal"*) ;;
    *) fail "$source with $settings failed without the loop's refusal ($refusal):
$(echo "$said" | head -n 5)" ;;
    esac
done

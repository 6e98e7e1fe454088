#!/bin/sh
# Checks that main multiplies in the widest vectors of the processor level
# it must be built for, the level being what the compiler defines for that
# -march, by the ladder that a.cpp's lane counts follow. Built for any
# x86-64, main must also use nothing that some x86-64 lacks: no SSE3 or
# later, no VEX or EVEX encoding, no ymm or zmm.
# The level is A_EXPECTED_MARCH where that is set, as each test preset sets
# it to what its build is for, so that a preset built for the wrong level
# fails; otherwise A_MARCH, the level the tree was configured with. The
# limit's mixes, given after a, are held to the same.
# Usage: instructions.sh COMPILER EXECUTABLE...
set -eu
. "$(dirname "$0")/lib.sh"
compiler=$1
shift
level=${A_EXPECTED_MARCH-${A_MARCH:-}}

defines=$("$compiler" ${level:+-march="$level"} -dM -E -x c++ /dev/null)
defined() { echo "$defines" | grep -q "^#define $1 "; }
uses() { echo "$main" | grep -Eq "$1"; }
for exe; do
    main=$(main_of "$exe")
    if defined __AVX512F__; then
        uses 'vpmulld .*%zmm' || fail "$exe: built for AVX-512, but main has no vpmulld on zmm"
    elif defined __AVX2__; then
        uses 'vpmulld .*%ymm' || fail "$exe: built for AVX2, but main has no vpmulld on ymm"
    elif defined __SSE4_1__; then
        uses 'v?pmulld .*%xmm' || fail "$exe: built for SSE4.1, but main has no pmulld"
    else
        later='v.*|addsubp[sd]|h(add|sub)p[sd]|lddqu|mov(ddup|shdup|sldup)|fisttp.*'
        later=$later'|pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd]'
        later=$later'|blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend(vb|w)'
        later=$later'|pcmp(eq|gt)q|pextr[bdq]|phminposuw|pinsr[bdq]|pm(ax|in)(sb|sd|ud|uw)|pmov[sz]x.*'
        later=$later'|pmuldq|pmulld|ptest|round[ps][sd]|pcmp[ei]str[im]|crc32.*|popcnt|lzcnt|tzcnt'
        later=$later'|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|movbe|adcx|adox'
        found=$(echo "$main" | awk '{ print $2 }' | grep -Ex "$later" | sort -u | tr '\n' ' ')
        [ -z "$found" ] || fail "$exe: built for any x86-64, but main uses $found"
        ! uses '%[yz]mm' || fail "$exe: built for any x86-64, but main uses ymm or zmm registers"
        uses 'pmuludq .*%xmm' || fail "$exe: built for SSE2 alone, but main has no pmuludq"
    fi
done

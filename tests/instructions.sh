#!/bin/sh
# Checks that main holds the loop of every instruction set, each with its
# multiply (vpmulld on zmm and on ymm, pmulld, pmuludq), and that the rest
# of main, the compiler's code, keeps to what every x86-64 has: SSE2. The
# loops' own instructions beyond SSE2 (the multiplies, vpaddd, the moves
# and broadcasts that fill and empty them, vzeroupper) are left out of that
# check, so one of those mnemonics alone, emitted by the compiler, would
# pass it; any other, or a register of a wider set, fails. The limit's
# mixes and the bare multiplier's, given after a, are held to the same.
# Usage: instructions.sh EXECUTABLE...
set -eu
. "$(dirname "$0")/lib.sh"

for exe; do
    # The assembler pads with segment prefixes, where it keeps jumps off
    # 32-byte boundaries (CMakeLists.txt), which objdump prints as words
    # before the mnemonic: taken off, so that each line's second word is it.
    main=$(main_of "$exe")
    main=$(echo "$main" | sed -E 's/^([^:]+:[[:space:]]+)((cs|ds|es|fs|gs|ss)[[:space:]]+)+/\1/')
    uses() { echo "$main" | grep -Eq "$1"; }
    uses 'vpmulld .*%zmm' || fail "$exe: main has no vpmulld on zmm, AVX-512's loop"
    uses 'vpmulld .*%ymm' || fail "$exe: main has no vpmulld on ymm, AVX2's loop"
    uses '[[:space:]]pmulld .*%xmm' || fail "$exe: main has no pmulld, SSE4.1's loop"
    uses '[[:space:]]pmuludq .*%xmm' || fail "$exe: main has no pmuludq, SSE2's loop"
    loops='vpmulld|vpaddd|vmovdqu|vmovdqu32|vpbroadcastd|vzeroupper|pmulld'
    compiled=$(echo "$main" | awk -v loops="^($loops)\$" '$2 !~ loops')
    emits() { echo "$compiled" | grep -Eq "$1"; }
    ! emits '%zmm|%[xy]mm(1[6-9]|2[0-9]|3[01])|%k[0-7]' ||
        fail "$exe: main's compiled code uses AVX-512's registers"
    ! emits '%ymm' || fail "$exe: main's compiled code uses ymm"
    found=$(echo "$compiled" | awk '{ print $2 }' | grep -E '^v' | sort -u | tr '\n' ' ')
    [ -z "$found" ] || fail "$exe: main's compiled code uses $found"
    later='addsubp[sd]|h(add|sub)p[sd]|lddqu|mov(ddup|shdup|sldup)|fisttp.*'
    later=$later'|pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd]'
    later=$later'|blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend(vb|w)'
    later=$later'|pcmp(eq|gt)q|pextr[bdq]|phminposuw|pinsr[bdq]|pm(ax|in)(sb|sd|ud|uw)|pmov[sz]x.*'
    later=$later'|pmuldq|ptest|round[ps][sd]|pcmp[ei]str[im]|crc32.*|popcnt|lzcnt|tzcnt'
    later=$later'|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|movbe|adcx|adox'
    found=$(echo "$compiled" | awk '{ print $2 }' | grep -Ex "$later" | sort -u | tr '\n' ' ')
    [ -z "$found" ] || fail "$exe: main's compiled code uses $found"
done

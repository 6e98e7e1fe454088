#!/bin/sh
# Checks that main holds the loop of every instruction set, each with its
# multiply (vpmulld on zmm and on ymm, pmulld, pmuludq), and that the rest
# of main, the compiler's code, keeps to what every x86-64 has: SSE2. The
# loops' own instructions beyond SSE2 (the multiplies, vpaddd, the moves
# and broadcasts that fill and empty them, vzeroupper) are left out of that
# check, so one of those mnemonics alone, emitted by the compiler, would
# pass it; any other, or a register of a wider set, fails. Each lane loop,
# found by its end (sub $1 from r14d, then jne back), must start at its
# path's offset after a 64-byte boundary, as a.cpp's shapes give it, and a
# loop on ymm or zmm must be followed by vzeroupper before main goes on:
# SSE code run with the upper halves left dirty is slowed. The limit's
# mixes and the bare multiplier's, given after a, are held to the same.
# Usage: instructions.sh EXECUTABLE...
set -eu
. "$(dirname "$0")/lib.sh"

# The offsets, one for each path in its order, from a.cpp's table.
offsets=$(sed -nE 's/^ *\{ VECTORS\(.*, ([0-9]+) \},$/\1/p' "$(dirname "$0")/../a.cpp" | tr '\n' ' ')
[ -n "$offsets" ] || fail "no offsets read from a.cpp's shapes"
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
    placed=$(echo "$main" | awk -v offsets="$offsets" '
        function hex(s, i, v) {
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return v
        }
        { a = $1; sub(/:$/, "", a); at[hex(a)] = NR; line[NR] = $0; op[NR] = $2 }
        op[NR] == "jne" && line[NR - 1] ~ /sub[[:space:]]+\$0x1,%r14d$/ { ends[++loops] = NR; to[loops] = hex($3) }
        END {
            paths = split(offsets, offset, " ")
            if (loops != paths) printf "%d lane loops in main, not one for each of the %d paths\n", loops, paths
            for (l = 1; l <= loops; l++) {
                if (to[l] % 64 != offset[l])
                    printf "loop %d starts %d bytes after a 64-byte boundary, not %d\n", l, to[l] % 64, offset[l]
                wide = 0
                for (i = at[to[l]]; i < ends[l]; i++) if (line[i] ~ /%[yz]mm/) wide = 1
                cleared = 0
                for (i = ends[l] + 1; i <= NR && op[i] != "jmp"; i++) if (op[i] == "vzeroupper") cleared = 1
                if (wide && !cleared) printf "loop %d, on ymm or zmm, has no vzeroupper before main goes on\n", l
            }
        }')
    [ -z "$placed" ] || fail "$exe: $placed"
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

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/platform/x86.h>
#include <unistd.h>
#include <x86intrin.h>

// The factors are dealt out to lanes (see main): `vectors` vectors of
// 32-bit lanes, each lane a running product of its own, and beside them
// `scalar_lanes` plain 32-bit lanes for the scalar multiplier, each
// stepping a factor of its own. With `own_factors` each vector steps a
// vector of factors of its own; without, one vector of factors is stepped,
// and each vector's are made from it by adding a constant kept in memory,
// which leaves registers for more vectors.
//
// The instruction sets, as the loop (in main) numbers them. SSE2 has
// pmuludq alone, which multiplies the low halves of 64-bit slots: two lanes
// to an xmm.
[[maybe_unused]] constexpr std::uint32_t sse2 = 0; // pmuludq on xmm
[[maybe_unused]] constexpr std::uint32_t sse4_1 = 1; // pmulld on xmm
[[maybe_unused]] constexpr std::uint32_t avx2 = 2; // vpmulld on ymm
[[maybe_unused]] constexpr std::uint32_t avx512 = 3; // vpmulld on zmm

// Test builds may set counts of their own for every path, or, where they
// take one instruction set, for its paths alone, so that the lanes run
// where the answer is not yet 0. No shipped build sets these.
#if defined(A_TEST_SET)
#define TAKEN(set) ((set) == A_TEST_SET)
#else
#define TAKEN(set) true
#endif
#if defined(A_TEST_VECTORS)
#define VECTORS(set, shipped) (TAKEN(set) ? A_TEST_VECTORS : (shipped))
#else
#define VECTORS(set, shipped) shipped
#endif
#if defined(A_TEST_OWN_FACTORS)
#define OWN_FACTORS(set, shipped) (TAKEN(set) ? A_TEST_OWN_FACTORS : (shipped))
#else
#define OWN_FACTORS(set, shipped) shipped
#endif
#if defined(A_TEST_SCALAR_LANES)
#define SCALAR_LANES(set, shipped) (TAKEN(set) ? A_TEST_SCALAR_LANES : (shipped))
#else
#define SCALAR_LANES(set, shipped) shipped
#endif

// Each instruction set's candidate shapes, {vectors, own_factors,
// scalar_lanes, offset}, offset being how many bytes after a 64-byte
// boundary the loop starts: path `candidates` * instruction set + the
// candidate. Each is the fastest of some processor's sweep at that set;
// the first, whose worst figure over all the sweeps is least, is taken
// where the run is too short to time them (bench/measurements/sweeps.md
// names the sweeps and gives every figure).
// The registers bound them: 16 vector registers but with AVX-512's 32,
// and 6 scalar lanes, each with its factor, beside the round count, the
// state's address and, in the sanitizers' build, the frame pointer.
constexpr std::uint32_t candidates = 4;
constexpr std::array<std::array<std::uint32_t, 4>, std::size_t { 4 } * candidates> shapes { {
    { VECTORS(sse2, 7), OWN_FACTORS(sse2, 1), SCALAR_LANES(sse2, 4), 16 },
    { VECTORS(sse2, 7), OWN_FACTORS(sse2, 1), SCALAR_LANES(sse2, 6), 16 },
    { VECTORS(sse2, 6), OWN_FACTORS(sse2, 1), SCALAR_LANES(sse2, 6), 16 },
    { VECTORS(sse2, 7), OWN_FACTORS(sse2, 1), SCALAR_LANES(sse2, 5), 16 },
    { VECTORS(sse4_1, 12), OWN_FACTORS(sse4_1, 0), SCALAR_LANES(sse4_1, 2), 16 },
    { VECTORS(sse4_1, 6), OWN_FACTORS(sse4_1, 1), SCALAR_LANES(sse4_1, 3), 16 },
    { VECTORS(sse4_1, 7), OWN_FACTORS(sse4_1, 1), SCALAR_LANES(sse4_1, 6), 16 },
    { VECTORS(sse4_1, 13), OWN_FACTORS(sse4_1, 0), SCALAR_LANES(sse4_1, 4), 16 },
    { VECTORS(avx2, 10), OWN_FACTORS(avx2, 0), SCALAR_LANES(avx2, 0), 16 },
    { VECTORS(avx2, 6), OWN_FACTORS(avx2, 1), SCALAR_LANES(avx2, 3), 16 },
    { VECTORS(avx2, 7), OWN_FACTORS(avx2, 1), SCALAR_LANES(avx2, 5), 16 },
    { VECTORS(avx2, 13), OWN_FACTORS(avx2, 0), SCALAR_LANES(avx2, 0), 16 },
    { VECTORS(avx512, 8), OWN_FACTORS(avx512, 1), SCALAR_LANES(avx512, 6), 16 },
    { VECTORS(avx512, 7), OWN_FACTORS(avx512, 1), SCALAR_LANES(avx512, 5), 16 },
    { VECTORS(avx512, 6), OWN_FACTORS(avx512, 1), SCALAR_LANES(avx512, 5), 16 },
    { VECTORS(avx512, 7), OWN_FACTORS(avx512, 1), SCALAR_LANES(avx512, 6), 16 },
} };
// The most lanes that the registers let a shape take: 15 vectors of 16
// lanes, 6 scalar lanes (the loop's .error refuses more). The tests sweep
// three rounds of this many, and read this line (tests/CMakeLists.txt).
[[maybe_unused]] constexpr std::uint32_t most_lanes = (15 * 16) + 6;

// Below this many factors the lanes are not started, and the factors are
// multiplied one after another, in general registers: on Intel's
// processors with AVX-512 the first 512-bit instruction, or heavy 256-bit
// one such as a multiply, lowers the core's clock for a while, which a
// short run would pay for in its start-up; this many factors one after
// another cost little (bench/measurements/sweeps.md and
// bench/measurements/intel-skylake-sp-notes.md give the figures). The
// tests read this line (tests/CMakeLists.txt).
[[maybe_unused]] constexpr std::uint32_t shipped_lanes_from = 1U << 15;

// More test-only settings: the lanes started from the first factor; one
// instruction set taken whatever the processor; the factors 2k + 1 in
// place of 2k, whose product is never 0, so that every round of every
// lane shows in the answer; and, for the benchmark's bare
// multiplier, what the loop costs without stepping its factors, every
// factor n | 1, held.
#if defined(A_TEST_LANES_FROM)
constexpr std::uint32_t lanes_from = A_TEST_LANES_FROM;
#else
constexpr std::uint32_t lanes_from = shipped_lanes_from;
#endif
// Where the run is long enough, the candidates are timed on its own
// factors: each takes `turns` slices of about `slice_factors` factors in
// turn, and the rest runs with the one whose fastest slice took the fewest
// ticks of the time stamp counter a factor. The counter is read by one
// instruction of every x86-64, with no call into the kernel, and ticks at
// a fixed rate; a slice that an interrupt lands in, or that runs while the
// core changes its clock for wide vectors, is slow, and the candidate's
// other turns stand for it: many short turns do, where a few long ones
// can all be slowed. The trial starts after a lead-in of `lead_in_factors`
// with the first candidate, untimed: a core that changes its clock for wide
// vectors does so in steps over some hundreds of microseconds, and in one
// of them a candidate of fewer vectors runs as fast as the fastest does
// after. The lead-in and the trial's slices are work done, not work added:
// only their time on the slower candidates is lost
// (bench/measurements/sweeps.md, "The trial", gives the figures).
#if defined(A_TEST_TRIAL_FROM)
constexpr std::uint32_t trial_from = A_TEST_TRIAL_FROM;
#else
constexpr std::uint32_t trial_from = 1U << 26;
#endif
#if defined(A_TEST_SLICE_FACTORS)
constexpr std::uint32_t slice_factors = A_TEST_SLICE_FACTORS;
#else
constexpr std::uint32_t slice_factors = 1U << 18;
#endif
constexpr std::uint32_t turns = 12;
constexpr std::uint32_t lead_in_factors = 64 * slice_factors;
// Test builds may fix what the trial measures, so that this candidate is
// the fastest, and say each slice on standard error.
#if defined(A_TEST_FASTEST)
constexpr std::uint32_t fastest = A_TEST_FASTEST;
#endif
#if defined(A_TEST_SAY)
constexpr bool say = true;
#else
constexpr bool say = false;
#endif
#if defined(A_TEST_ODD_FACTORS)
constexpr std::uint32_t odd = 1;
#else
constexpr std::uint32_t odd = 0;
#endif
#if defined(A_TEST_HELD_FACTOR)
constexpr bool held = true;
#else
constexpr bool held = false;
#endif

// The whole program is main, read top to bottom: reading, halving,
// multiplying, writing. Its branches are those steps', not a tangle.
int main() // NOLINT(readability-function-cognitive-complexity)
{
    // A test build that says its slices keeps what it says until it ends,
    // when the C library writes it out: a write to a file for each line
    // would slow the very run it says (bench/measurements/sweeps.md, "The
    // trial").
    if (say) {
        static std::array<char, 1U << 13> said;
        (void)std::setvbuf(stderr, said.data(), _IOFBF, said.size());
    }

    // Read by hand: scanf's %d is undefined for a number beyond int, and
    // std::from_chars needs the whole number in memory, however long it is.
    // Here a number out of range saturates to the nearest limit, in
    // constant memory, and no digit after the optional sign gives 0.
    //
    // The bytes are read 64 KiB at a time into a static buffer of the
    // program's own, where the C library's stream would allocate one, and
    // taken through a pointer held in a register. Through the stream each
    // byte waits for the stream's pointer to be stored and loaded again,
    // some 5 cycles on Intel's Skylake, and every 4 KiB for a read call.
    //
    // White space is that of the "C" locale, which the program never
    // leaves: space, then \t \n \v \f \r, which are 9 to 13. Tested here,
    // not by std::isspace, which is a call for every byte.
    static std::array<char, 1U << 16> buffer;
    char const* next = buffer.data();
    char const* end = next;
    bool blank = true; // still in the white space before the number
    bool negative = false;
    std::uint64_t magnitude = 0;
    for (;;) {
        if (next == end) {
            ssize_t const got = read(STDIN_FILENO, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // End of input is not an error, but a read that failed is, even
            // after some digits: the number may have been cut short.
            if (got < 0) {
                (void)std::fprintf(stderr, "a: read error: %s\n", std::strerror(errno));
                return 1;
            }
            if (got == 0) {
                break;
            }
            next = buffer.data();
            end = next + got;
        }
        if (blank) {
            while (next != end && (*next == ' ' || (*next >= '\t' && *next <= '\r'))) {
                ++next;
            }
            if (next != end) {
                blank = false;
                negative = *next == '-';
                if (*next == '-' || *next == '+') {
                    ++next;
                }
            }
            continue;
        }
        std::uint64_t const limit = negative ? std::uint64_t { INT32_MAX } + 1 : INT32_MAX;
        for (; next != end && *next >= '0' && *next <= '9'; ++next) {
            magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(*next - '0'), limit);
        }
        if (next != end) {
            break;
        }
    }
    // The bytes after the number belong to whoever reads next: a seekable
    // standard input is left just before them. A pipe or a terminal cannot
    // take back what was read ahead.
    if (next != end) {
        (void)lseek(STDIN_FILENO, next - end, SEEK_CUR);
    }
    auto const n = static_cast<std::int32_t>(
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const factor_count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The product does not depend on the order of its factors, so the
    // factors are dealt out to independent lanes that keep many
    // multiplications in flight instead of each waiting for the last. The
    // lanes take consecutive slices of the factors from k = 1 (see below);
    // the tail after the last slice takes the rest, up to factor_count, one
    // after another.
    //
    // All m - 1 multiplications are made, even once the product is 0, here
    // in main, with no table of answers, and the program's own code
    // allocates nothing (the C library allocates at start-up, and printf
    // allocates standard output's buffer, whatever n is): the time of the
    // work depends on n alone. A shortcut would show only in that time,
    // which the tests and bench/run check. The tests also read main's
    // instructions (main_of in tests/lib.sh) for each loop's multiply, so
    // the loops stay in main.
    std::uint32_t p = 1;
    std::uint32_t k = 1; // the next factor's
    [[maybe_unused]] std::uint32_t const held_factor = static_cast<std::uint32_t>(n) | 1U;
    if (factor_count >= lanes_from) {
        // The widest multiplier that the processor has and the kernel
        // saves the registers of, as the C library found them at start-up:
        // a cpuid of the program's own is, in a virtual machine, a trip to
        // the hypervisor.
#if defined(A_TEST_SET)
        std::uint32_t const set = A_TEST_SET;
#else
        std::uint32_t set = sse2;
        if (CPU_FEATURE_ACTIVE(AVX512F)) {
            set = avx512;
        } else if (CPU_FEATURE_ACTIVE(AVX2)) {
            set = avx2;
        } else if (CPU_FEATURE_ACTIVE(SSE4_1)) {
            set = sse4_1;
        }
#endif
#if defined(A_TEST_SAY_SET)
        // A test build writes the set it took, for the tests to hold the
        // choice to what the processor shows.
        constexpr std::array<char const*, 4> set_names { "SSE2", "SSE4_1", "AVX2", "AVX512" };
        (void)std::fprintf(stderr, "a: takes %s\n", set_names[set]);
#endif
        std::uint32_t const words = set == avx512 ? 16
            : set == avx2                         ? 8
                                                  : 4; // of 32 bits, a vector
        std::uint32_t const lanes_per_vector = set == sse2 ? 2 : words;
        std::uint32_t const stride = words / lanes_per_vector; // words from one lane to the next

        // What the loop reads and writes: the path and its rounds, the
        // step of the vectors' factors, 1 for the products to start from,
        // the scalar lanes' first factors, where their products end, and
        // the vectors' first factors, where their products end.
        constexpr std::size_t path_at = 0;
        constexpr std::size_t rounds_at = 1;
        constexpr std::size_t step_at = 2;
        constexpr std::size_t one_at = 3;
        constexpr std::size_t scalars_at = 4;
        constexpr std::size_t vectors_at = 16; // 64 bytes in
        alignas(64) static std::array<std::uint32_t, vectors_at + std::size_t { 16 } * 16> state;

        // One pass a slice: the lead-in and the trial's slices, each
        // candidate's in turn, then one slice of the rest with the candidate
        // picked. In each of a slice's `rounds` rounds every lane takes one
        // factor: the vector lanes the slice's first rounds * vector_lanes,
        // a vector's lanes at a time, the scalar lanes the next
        // rounds * scalar_lanes.
        // The arrays are indexed without a check, which would link the C++
        // runtime's exceptions into the program: path is below
        // 4 * candidates, and the loop's .error refuses a shape with more
        // lanes than state holds.
        bool const trial = factor_count >= trial_from;
        std::uint32_t pick = 0;
        std::uint64_t best_ticks = 0;
        std::uint64_t best_factors = 0;
        for (std::uint32_t slice = 0;; ++slice) {
            bool const lead_in = trial && slice == 0;
            bool const timed = trial && slice >= 1 && slice <= turns * candidates;
            std::uint32_t const candidate = timed ? (slice - 1) % candidates : pick;
            std::uint32_t const path = candidates * set + candidate;
            std::uint32_t const vectors = shapes[path][0];
            bool const own_factors = shapes[path][1] != 0;
            std::uint32_t const scalar_lanes = shapes[path][2];
            std::uint32_t const vector_lanes = vectors * lanes_per_vector;
            std::uint32_t const lanes = vector_lanes + scalar_lanes;
            std::uint32_t rounds = (factor_count - k + 1) / lanes;
            if (lead_in || timed) {
                rounds = std::min(
                    rounds, std::max((lead_in ? lead_in_factors : slice_factors) / lanes, 1U));
            }
            if (rounds == 0) {
                break;
            }
            state[path_at] = path;
            state[rounds_at] = rounds;
            state[step_at] = 2 * vector_lanes;
            state[one_at] = 1;
            // Each vector's first factors; without factors of their own,
            // vector 0's, and for each other vector what it adds to them.
            for (std::uint32_t i = 0; i < vectors; ++i) {
                for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
                    std::uint32_t& x = state[vectors_at + std::size_t { i } * words
                        + std::size_t { j } * stride];
                    if (own_factors || i == 0) {
                        x = held ? held_factor : 2 * (k + i * lanes_per_vector + j) + odd;
                    } else {
                        x = held ? 0 : 2 * i * lanes_per_vector;
                    }
                }
            }
            for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
                state[scalars_at + s]
                    = held ? held_factor : 2 * (k + rounds * vector_lanes + s) + odd;
            }
            [[maybe_unused]] std::uint64_t const start = __rdtsc();
            // The loops, one for each path, written once as the assembler's
            // macros, so that the compiler neither chooses their instructions
            // (it emits none beyond the build's level) nor places them: each
            // loop starts at its shape's offset after a 64-byte boundary. One
            // body, lanes_loop, takes the names of its path's instruction set
            // and its shape, each shape packed a byte a count into one
            // operand (gcc prints no 64-bit operand as a bare number).
#define SHAPE(i)                                                                                   \
    [shape##i] "i"(shapes[i][0] | shapes[i][1] << 8 | shapes[i][2] << 16 | shapes[i][3] << 24)
            __asm__ volatile(
                R"(
    # Instruction op from vector register src into dst: two operands, or VEX's three.
    .macro lanes_op w, vex, op, src, dst
    .if \vex
    \op %%\w\src, %%\w\dst, %%\w\dst
    .else
    \op %%\w\src, %%\w\dst
    .endif
    .endm
    # The 32-bit word at state + at, in every word of vector register r.
    .macro lanes_broadcast w, vex, at, r
    .if \vex
    vpbroadcastd \at(%[state]), %%\w\r
    .else
    movd \at(%[state]), %%\w\r
    pshufd $0, %%\w\r, %%\w\r
    .endif
    .endm
    # Vector register src plus the words at state + at, into register dst.
    .macro lanes_sum w, vex, add, at, src, dst
    .if \vex
    \add \at(%[state]), %%\w\src, %%\w\dst
    .else
    movdqa %%\w\src, %%\w\dst
    \add \at(%[state]), %%\w\dst
    .endif
    .endm
    # Macro what, given f, r and args, for each vector r below v (15 at most), f = r + v.
    .macro lanes_each v, what, args:vararg
    .irp r, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14
    .if \r < \v
    .altmacro
    lanes_numbered %%(\r+\v), \r, \what, \args
    .endif
    .endr
    .endm
    # what, f written out by .altmacro, on only here: it reads && as & and substitutes bare names.
    .macro lanes_numbered f, r, what, args:vararg
    .noaltmacro
    \what \f, \r, \args
    .endm
    # Macro what, given i, s and the lane's registers, for each scalar lane i from i below s.
    .macro lanes_scalars_from what, s, i, product, factor, more:vararg
    .if \i < \s
    \what \i, \s, \product, \factor
    lanes_scalars_from \what, \s, (\i+1), \more
    .endif
    .endm
    # The same from lane 0: its products in eax .. edi, beside their factors in r8d .. r13d.
    .macro lanes_each_scalar what, s
    lanes_scalars_from \what, \s, 0, eax, r8d, ecx, r9d, edx, r10d, ebx, r11d, esi, r12d, edi, r13d
    .endm
    # Vector r's products started at 1, and its own factors, where it has them, loaded in f.
    .macro lanes_start f, r, w, vex, move, bytes, own
    lanes_broadcast \w, \vex, %c[one_at], \r
    .if \own
    \move \bytes*\r+%c[vectors_at](%[state]), %%\w\f
    .endif
    .endm
    # Vector r times its factors: its own, the one vector's, or those plus r's constant.
    .macro lanes_multiply f, r, w, vex, mul, add, bytes, factor, sum, own
    .if \own
    lanes_op \w, \vex, \mul, \f, \r
    .elseif \r == 0 || %c[held]
    lanes_op \w, \vex, \mul, \factor, \r
    .else
    lanes_sum \w, \vex, \add, \bytes*\r+%c[vectors_at], \factor, \sum
    lanes_op \w, \vex, \mul, \sum, \r
    .endif
    .endm
    # Vector r's own factors stepped.
    .macro lanes_step f, r, w, vex, add, step
    lanes_op \w, \vex, \add, \step, \f
    .endm
    # Vector r's products stored.
    .macro lanes_store f, r, w, move, bytes
    \move %%\w\r, \bytes*\r+%c[vectors_at](%[state])
    .endm
    # Scalar lane i's product started at 1, and its factor loaded.
    .macro lanes_scalar_start i, s, product, factor
    mov $1, %%\product
    mov 4*\i+%c[scalars_at](%[state]), %%\factor
    .endm
    # Scalar lane i's product times its factor, and the factor stepped.
    .macro lanes_scalar_step i, s, product, factor
    imul %%\factor, %%\product
    .if %c[held] == 0
    add $2*\s, %%\factor
    .endif
    .endm
    # Scalar lane i's product stored.
    .macro lanes_scalar_store i, s, product, factor
    mov %%\product, 4*\i+%c[scalars_at](%[state])
    .endm
    # One path's loop, in its instruction set's names, at its shape.
    .macro lanes_loop w, vex, mul, add, move, bytes, step, factor, sum, v, own, s, offset
    .if \v < 1 || \v > 15 || \s > 6 || (\own && 2*\v > \step) || (\own == 0 && \v > \sum)
    .error "a lane shape beyond the registers: at most 15 vectors and 6 scalar lanes"
    .endif
    lanes_each \v, lanes_start, \w, \vex, \move, \bytes, \own
    .if \own == 0
    \move %c[vectors_at](%[state]), %%\w\factor
    .endif
    lanes_broadcast \w, \vex, %c[step_at], \step
    lanes_each_scalar lanes_scalar_start, \s
    mov %c[rounds_at](%[state]), %%r14d
    .p2align 6
    .if \offset
    .nops \offset
    .endif
1:
    lanes_each \v, lanes_multiply, \w, \vex, \mul, \add, \bytes, \factor, \sum, \own
    .if %c[held] == 0 && \own
    lanes_each \v, lanes_step, \w, \vex, \add, \step
    .elseif %c[held] == 0
    lanes_op \w, \vex, \add, \step, \factor
    .endif
    lanes_each_scalar lanes_scalar_step, \s
    sub $1, %%r14d
    jne 1b
    lanes_each \v, lanes_store, \w, \move, \bytes
    lanes_each_scalar lanes_scalar_store, \s
    .if \vex
    vzeroupper
    .endif
    .endm
    # Path number path's loop, where the state names it, its shape unpacked.
    .macro lanes path, w, vex, mul, add, move, bytes, step, factor, sum, shape
    cmpl $\path, %c[path_at](%[state])
    jne 3f
    lanes_loop \w, \vex, \mul, \add, \move, \bytes, \step, \factor, \sum, ((\shape)&255), (((\shape)>>8)&255), (((\shape)>>16)&255), ((\shape)>>24)
    jmp 9f
3:
    .endm
    # Each path: its vector register, VEX's three operands or not, its multiply,
    # add and move, a vector's bytes, then its registers for the step, the one
    # vector of factors and each sum made from it, then its shape. Vector
    # registers: the products from 0, each vector's own factors after them,
    # the step in the last, the one vector of factors in the last but one and
    # each sum in the one before. General registers: the scalar lanes'
    # (lanes_each_scalar), the rounds in r14d.
    lanes 0, xmm, 0, pmuludq, paddd, movdqu, 16, 15, 14, 13, %c[shape0]
    lanes 1, xmm, 0, pmuludq, paddd, movdqu, 16, 15, 14, 13, %c[shape1]
    lanes 2, xmm, 0, pmuludq, paddd, movdqu, 16, 15, 14, 13, %c[shape2]
    lanes 3, xmm, 0, pmuludq, paddd, movdqu, 16, 15, 14, 13, %c[shape3]
    lanes 4, xmm, 0, pmulld, paddd, movdqu, 16, 15, 14, 13, %c[shape4]
    lanes 5, xmm, 0, pmulld, paddd, movdqu, 16, 15, 14, 13, %c[shape5]
    lanes 6, xmm, 0, pmulld, paddd, movdqu, 16, 15, 14, 13, %c[shape6]
    lanes 7, xmm, 0, pmulld, paddd, movdqu, 16, 15, 14, 13, %c[shape7]
    lanes 8, ymm, 1, vpmulld, vpaddd, vmovdqu, 32, 15, 14, 13, %c[shape8]
    lanes 9, ymm, 1, vpmulld, vpaddd, vmovdqu, 32, 15, 14, 13, %c[shape9]
    lanes 10, ymm, 1, vpmulld, vpaddd, vmovdqu, 32, 15, 14, 13, %c[shape10]
    lanes 11, ymm, 1, vpmulld, vpaddd, vmovdqu, 32, 15, 14, 13, %c[shape11]
    lanes 12, zmm, 1, vpmulld, vpaddd, vmovdqu32, 64, 31, 30, 29, %c[shape12]
    lanes 13, zmm, 1, vpmulld, vpaddd, vmovdqu32, 64, 31, 30, 29, %c[shape13]
    lanes 14, zmm, 1, vpmulld, vpaddd, vmovdqu32, 64, 31, 30, 29, %c[shape14]
    lanes 15, zmm, 1, vpmulld, vpaddd, vmovdqu32, 64, 31, 30, 29, %c[shape15]
9:
    .irp m, lanes, lanes_loop, lanes_scalar_store, lanes_scalar_step, lanes_scalar_start, lanes_store, lanes_step, lanes_multiply, lanes_start, lanes_each_scalar, lanes_scalars_from, lanes_numbered, lanes_each, lanes_sum, lanes_broadcast, lanes_op
    .purgem \m
    .endr
)"
                :
                : [state] "r"(state.data()), [path_at] "i"(4 * path_at),
                [rounds_at] "i"(4 * rounds_at), [step_at] "i"(4 * step_at),
                [one_at] "i"(4 * one_at), [scalars_at] "i"(4 * scalars_at),
                [vectors_at] "i"(4 * vectors_at), [held] "i"(held ? 1 : 0), SHAPE(0), SHAPE(1),
                SHAPE(2), SHAPE(3), SHAPE(4), SHAPE(5), SHAPE(6), SHAPE(7), SHAPE(8), SHAPE(9),
                SHAPE(10), SHAPE(11), SHAPE(12), SHAPE(13), SHAPE(14), SHAPE(15)
                : "memory", "cc", "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10",
                "r11", "r12", "r13", "r14", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                "xmm15"
#if defined(__AVX512F__)
                // Only a build for AVX-512 has these, and may hold values in
                // them: the others' compilers do not take their names.
                ,
                "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
                "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31"
#endif
            );
            std::uint64_t const factors = std::uint64_t { rounds } * lanes;
#if defined(A_TEST_FASTEST)
            std::uint64_t const ticks = candidate == fastest ? factors : 2 * factors;
#else
            std::uint64_t const ticks = __rdtsc() - start;
#endif
            for (std::uint32_t i = 0; i < vectors; ++i) {
                for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
                    p *= state[vectors_at + std::size_t { i } * words + std::size_t { j } * stride];
                }
            }
            for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
                p *= state[scalars_at + s];
            }
            if (say) {
                (void)std::fprintf(stderr, "a: slice of %u factors from %u: path %u, %llu ticks\n",
                    rounds * lanes, k, path, static_cast<unsigned long long>(ticks));
            }
            k += rounds * lanes;
            if (lead_in) {
                continue;
            }
            if (!timed) {
                break;
            }
            // The fewest ticks a factor, compared without dividing.
            if (best_factors == 0 || ticks * best_factors < best_ticks * factors) {
                pick = candidate;
                best_ticks = ticks;
                best_factors = factors;
            }
        }
    }
    for (; k <= factor_count; ++k) {
        p *= held ? held_factor : 2 * k + odd;
        // Kept from the compiler's vectors: the reason for lanes_from.
        __asm__("" : "+r"(p));
    }

    // Output that never arrived must not pass for success. Some file systems
    // report a failed write only when the file is closed, so standard output
    // is closed here and that checked too.
    if (std::printf("%d\n", static_cast<std::int32_t>(p)) < 0 || std::fclose(stdout) != 0) {
        (void)std::fprintf(stderr, "a: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

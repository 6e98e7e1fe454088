#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <unistd.h>

// The factors are dealt out to lanes (see main): `vectors` vectors of
// 32-bit lanes, each lane a running product of its own, and beside them
// `scalar_lanes` plain 32-bit lanes for the scalar multiplier. An addition
// steps the factors each round: with `own_factors` each vector steps a
// vector of factors of its own; without, one vector of factors is stepped
// and each vector's are made from it by adding a constant, which leaves
// registers for more vectors.
//
// Each instruction set takes the shape whose ratio to the fastest shape of
// a sweep is least on its slowest sweep, of Intel's processors and AMD's;
// bench/measurements/sweeps.md gives each shape's ratios and its sweeps.
#if defined(__SSE4_1__)
// pmulld, a multiply of 32-bit lanes, in the widest vectors there are.
#if defined(__AVX512F__)
// 8 vectors with factors of their own fit the 32 registers; 6 scalar
// lanes, where AMD's sweep slows from 7 on and Intel's, whose port 1 is
// free of 512-bit work, gains from more (sweeps of both families).
[[maybe_unused]] constexpr std::uint32_t shipped_vectors = 8;
[[maybe_unused]] constexpr bool shipped_own_factors = true;
[[maybe_unused]] constexpr std::size_t shipped_vector_bytes = 64; // zmm
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 6;
#elif defined(__AVX2__)
// Intel's vpmulld waits 10 cycles at one a cycle, so it needs 10 vectors
// in flight, which fit the 16 registers only with one stepped vector of
// factors; 2 scalar lanes, the count at which AMD runs such a shape
// nearest its fastest, where each takes a turn of Intel's port 1 from
// vpmulld (sweeps of both families).
[[maybe_unused]] constexpr std::uint32_t shipped_vectors = 10;
[[maybe_unused]] constexpr bool shipped_own_factors = false;
[[maybe_unused]] constexpr std::size_t shipped_vector_bytes = 32; // ymm
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 2;
#else
// AVX2's shape, for its reasons: both families multiply xmm as they do ymm
// (Intel's sweep; AMD's AVX2 sweep standing for the one it lacks).
[[maybe_unused]] constexpr std::uint32_t shipped_vectors = 10;
[[maybe_unused]] constexpr bool shipped_own_factors = false;
[[maybe_unused]] constexpr std::size_t shipped_vector_bytes = 16; // xmm
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 2;
#endif
#else
// SSE2 alone multiplies only the low halves of 64-bit slots (pmuludq): two
// lanes to an xmm. 7 vectors with factors of their own take 15 of the 16
// registers; 7 scalar lanes, which AMD's scalar multipliers take beside
// the vector unit and Intel's port 1 between pmuludq's turns (sweeps of
// both families).
[[maybe_unused]] constexpr std::uint32_t shipped_vectors = 7;
[[maybe_unused]] constexpr bool shipped_own_factors = true;
[[maybe_unused]] constexpr std::size_t shipped_vector_bytes = 16;
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 7;
#endif
// Below this many factors the lanes are not started, and the factors are
// multiplied one after another, in general registers: on Intel's
// processors with AVX-512 the first 512-bit instruction, or heavy 256-bit
// one such as a multiply, lowers the core's clock for a while. On a
// Skylake-SP a run that is mostly start-up took half as long again as one
// that did nothing; this many factors one after another take some tens of
// microseconds (bench/README.md, "What rests on which processor"). The
// tests read this line (tests/CMakeLists.txt).
[[maybe_unused]] constexpr std::uint32_t shipped_lanes_from = 1U << 15;

// Test builds may set counts of their own, so that the lanes run where the
// answer is not yet 0: few vectors, each of 16 bytes, started from the
// first factor, and either way of stepping factors. No shipped build sets
// these.
#if defined(A_TEST_VECTORS)
constexpr std::uint32_t vectors = A_TEST_VECTORS;
[[maybe_unused]] constexpr std::size_t vector_bytes = 16;
constexpr std::uint32_t lanes_from = 0;
#else
constexpr std::uint32_t vectors = shipped_vectors;
[[maybe_unused]] constexpr std::size_t vector_bytes = shipped_vector_bytes;
constexpr std::uint32_t lanes_from = shipped_lanes_from;
#endif
#if defined(A_TEST_OWN_FACTORS)
constexpr bool own_factors = A_TEST_OWN_FACTORS;
#else
constexpr bool own_factors = shipped_own_factors;
#endif
#if defined(A_TEST_SCALAR_LANES)
constexpr std::uint32_t scalar_lanes = A_TEST_SCALAR_LANES;
#else
constexpr std::uint32_t scalar_lanes = shipped_scalar_lanes;
#endif

#if defined(__SSE4_1__)
using element = std::uint32_t;
using vector = element __attribute__((vector_size(vector_bytes)));
constexpr std::uint32_t lanes_per_vector = vector_bytes / sizeof(std::uint32_t);
#else
// Each lane in the low half of a 64-bit slot; the high halves that pmuludq
// makes are never read.
using element = long long;
using vector = __m128i;
constexpr std::uint32_t lanes_per_vector = 2;
#endif
constexpr std::uint32_t vector_lanes = vectors * lanes_per_vector;
// The vectors of factors that are stepped: vector i multiplies by vector
// i % steppers of them, plus a constant for i / steppers.
constexpr std::uint32_t steppers = own_factors ? vectors : 1;

// Each loop over the vectors or the scalar lanes is unrolled whole, so that
// every product stays in a register of its own.
#define UNROLL_WHOLE _Pragma("GCC unroll 16")
static_assert(vectors <= 16 && scalar_lanes <= 16 && lanes_per_vector <= 16, "raise UNROLL_WHOLE");

// The whole program is main, read top to bottom: reading, halving,
// multiplying, writing. Its branches are those steps', not a tangle.
int main() // NOLINT(readability-function-cognitive-complexity)
{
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
    // multiplications in flight instead of each waiting for the last. In
    // each of `rounds` rounds every lane takes one factor: the vector lanes
    // take k = 1 .. rounds * vector_lanes in order, a vector's lanes at a
    // time, the scalar lanes the next rounds * scalar_lanes, one at a time;
    // the tail after them takes the rest, up to factor_count, one after
    // another.
    //
    // All m - 1 multiplications are made, even once the product is 0, here
    // in main, with no table of answers, and the program's own code
    // allocates nothing (the C library allocates at start-up, and printf
    // allocates standard output's buffer, whatever n is): the time of the
    // work depends on n alone. A shortcut would show only in that time:
    // Product.WorstCaseCostsFarMoreThanStartUp catches one that skips most
    // of the work, bench/run's "work skipped" and "growth" smaller ones. The
    // tests also read main's instructions (main_of in tests/lib.sh) for
    // this loop's multiplies, so it stays in main.
    constexpr std::uint32_t lanes = vector_lanes + scalar_lanes;
    static_assert(vectors > 0, "at least one vector");
    static_assert(lanes <= 256, "tests/a_test.cpp sweeps every tail of up to 256 lanes");
    std::uint32_t const rounds = factor_count >= lanes_from ? factor_count / lanes : 0;
    std::uint32_t p = 1;
    if (rounds > 0) {
        // std::array<__m128i> makes gcc warn that it ignores the type's
        // attributes (-Wignored-attributes).
        vector products[vectors]; // NOLINT(*-avoid-c-arrays)
        vector factors[steppers]; // NOLINT(*-avoid-c-arrays)
        UNROLL_WHOLE
        for (vector& x : products) {
            x = vector {} + 1;
        }
        UNROLL_WHOLE
        for (std::uint32_t i = 0; i < steppers; ++i) {
            UNROLL_WHOLE
            for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
                factors[i][j] = 2 * (static_cast<element>(i * lanes_per_vector + j) + 1);
            }
        }
        vector const step = vector {} + 2 * static_cast<element>(vector_lanes);
        std::array<std::uint32_t, scalar_lanes> scalar_products {};
        std::array<std::uint32_t, scalar_lanes> scalar_factors {};
        UNROLL_WHOLE
        for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
            scalar_products[s] = 1;
            scalar_factors[s] = 2 * (rounds * vector_lanes + s + 1);
        }
        for (std::uint32_t round = rounds; round > 0; --round) {
            UNROLL_WHOLE
            for (std::uint32_t i = 0; i < vectors; ++i) {
                vector const f = factors[i % steppers]
                    + 2 * static_cast<element>(steppers * lanes_per_vector * (i / steppers));
#if defined(__SSE4_1__)
                products[i] *= f;
#else
                products[i] = _mm_mul_epu32(products[i], f);
#endif
            }
            UNROLL_WHOLE
            for (vector& x : factors) {
                x += step;
            }
            UNROLL_WHOLE
            for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
                scalar_products[s] *= scalar_factors[s];
                scalar_factors[s] += 2 * scalar_lanes;
                // Kept in general registers, each lane and its factor: else
                // gcc makes the lanes vectors, or makes each factor anew
                // from one, at a move or two a round.
                __asm__("" : "+r"(scalar_products[s]), "+r"(scalar_factors[s]));
            }
        }
        UNROLL_WHOLE
        for (vector const& x : products) {
            UNROLL_WHOLE
            for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
                p *= static_cast<std::uint32_t>(x[j]);
            }
        }
        UNROLL_WHOLE
        for (std::uint32_t const x : scalar_products) {
            p *= x;
        }
    }
    for (std::uint32_t k = rounds * lanes + 1; k <= factor_count; ++k) {
        p *= 2 * k;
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

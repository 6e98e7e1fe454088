#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>

// How many lanes the factors are dealt out to (see main), as measured for
// each level in bench/README.md, "Lane counts": vectors times the lanes
// each vector holds. A test build that sets counts of its own (below)
// leaves these unused.
#if defined(__SSE4_1__)
// SSE4.1 brings pmulld, a multiply of 32-bit lanes, so plain 32-bit lanes
// suffice: the compiler multiplies them in vectors. Their products and
// their factors take 6 + 6 of the 16 ymm registers with AVX2 and 6 + 6 of
// the 16 xmm with SSE4.1, where one more vector of each spills to memory
// and none was faster; with AVX-512, 8 + 8 of the 32 zmm, where fewer and
// more tied (bench/README.md, "Lane counts"). Whether the compiler uses zmm
// for this loop depends on its tuning for the -march given: see A_MARCH in
// CMakeLists.txt.
#if defined(__AVX512F__)
constexpr std::uint32_t shipped_vectors = 8;
constexpr std::uint32_t lanes_per_vector = 16; // zmm
#elif defined(__AVX2__)
constexpr std::uint32_t shipped_vectors = 6;
constexpr std::uint32_t lanes_per_vector = 8; // ymm
#else
constexpr std::uint32_t shipped_vectors = 6;
constexpr std::uint32_t lanes_per_vector = 4; // xmm
#endif
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 0;
#else
// SSE2 alone multiplies only the low halves of 64-bit slots (pmuludq), so
// the lanes are written out as 7 xmm registers of two lanes each, the
// fastest count measured, beside 4 lanes in general registers for the
// scalar multiplier. Why 4, where the AMD EPYC measured would take more:
// bench/README.md, "Scalar lanes beside the vectors".
constexpr std::uint32_t shipped_vectors = 7;
constexpr std::uint32_t lanes_per_vector = 2; // 64-bit slots of an xmm
[[maybe_unused]] constexpr std::uint32_t shipped_scalar_lanes = 4;
#endif
[[maybe_unused]] constexpr std::uint32_t shipped_vector_lanes = shipped_vectors * lanes_per_vector;

// Test builds may set counts of their own, so that the lane loop runs where
// the answer is not yet 0; no shipped build sets these.
#if defined(A_TEST_VECTOR_LANES)
constexpr std::uint32_t vector_lanes = A_TEST_VECTOR_LANES;
#else
constexpr std::uint32_t vector_lanes = shipped_vector_lanes;
#endif
#if defined(A_TEST_SCALAR_LANES)
constexpr std::uint32_t scalar_lanes = A_TEST_SCALAR_LANES;
#else
constexpr std::uint32_t scalar_lanes = shipped_scalar_lanes;
#endif

int main()
{
    // Read by hand: scanf's %d is undefined for a number beyond int, and
    // std::from_chars needs the whole number in memory, however long it is.
    // Here a number out of range saturates to the nearest limit, in
    // constant memory, and no digit after the optional sign gives 0. The
    // program has one thread, so the bytes are taken without locking the
    // stream for each.
    //
    // White space is that of the "C" locale, which the program never
    // leaves: space, then \t \n \v \f \r, which are 9 to 13. Tested here,
    // not by std::isspace, which is a call for every byte.
    int c = getchar_unlocked();
    while (c == ' ' || (c >= '\t' && c <= '\r')) {
        c = getchar_unlocked();
    }
    bool const negative = c == '-';
    if (c == '-' || c == '+') {
        c = getchar_unlocked();
    }
    std::uint64_t const limit = negative ? std::uint64_t { INT32_MAX } + 1 : INT32_MAX;
    std::uint64_t magnitude = 0;
    for (; c >= '0' && c <= '9'; c = getchar_unlocked()) {
        magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(c - '0'), limit);
    }
    // End of input is not an error, but a read that failed is, even after
    // some digits: the number may have been cut short.
    if (std::ferror(stdin) != 0) {
        (void)std::fprintf(stderr, "a: read error: %s\n", std::strerror(errno));
        return 1;
    }
    // The byte that ended the number belongs to whoever reads next: it goes
    // back to the stream, and at exit the C library leaves a seekable
    // standard input just before it.
    if (c != EOF) {
        (void)std::ungetc(c, stdin);
    }
    auto const n = static_cast<std::int32_t>(
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const factor_count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The product does not depend on the order of its factors, so the
    // factors are dealt out to independent lanes that keep many
    // multiplications in flight instead of each waiting for the last. Lane
    // j (0 .. lanes - 1) takes the factors 2k for k = j + 1, j + 1 + lanes,
    // j + 1 + 2 lanes, ...; each lane's next factor is kept and stepped by
    // one addition. Whole rounds of the lanes, then the tail after the last
    // whole round, must cover k = 1 .. factor_count exactly once.
    //
    // All m - 1 multiplications are made, even once the product is 0, here
    // in main, with no table of answers and nothing allocated: the time of
    // the work depends on n alone. A shortcut would show only in that time:
    // Product.WorstCaseCostsFarMoreThanStartUp catches one that skips most
    // of the work, bench/run's "work skipped" and "growth" smaller ones. The
    // tests also read main's instructions (main_of in tests/lib.sh) for
    // this loop's multiplies, so it stays in main.
    constexpr std::uint32_t lanes = vector_lanes + scalar_lanes;
    static_assert(lanes > 0, "at least one lane");
    static_assert(lanes <= 128, "tests/a_test.cpp sweeps every tail of up to 128 lanes");
    std::uint32_t const rounds = factor_count / lanes;
    std::uint32_t p = 1;
#if defined(__SSE4_1__)
    static_assert(scalar_lanes == 0, "plain lanes are all multiplied in vectors");
    std::array<std::uint32_t, lanes> products {};
    std::array<std::uint32_t, lanes> factors {};
    for (std::uint32_t j = 0; j < lanes; ++j) {
        products[j] = 1;
        factors[j] = 2 * (j + 1);
    }
    for (std::uint32_t round = 0; round < rounds; ++round) {
        for (std::uint32_t j = 0; j < lanes; ++j) {
            products[j] *= factors[j];
            factors[j] += 2 * lanes;
        }
    }
    for (std::uint32_t const x : products) {
        p *= x;
    }
#else
    // Each vector lane keeps its product in the low half of a 64-bit slot;
    // the high halves that pmuludq makes are never read. Vector i holds lane
    // 2i in its low slot and lane 2i + 1 in its high one; the scalar lanes
    // come after the vector lanes. The loop holds the products, the factors
    // and the step in 15 of the 16 xmm registers: one more vector spills.
    static_assert(vector_lanes % lanes_per_vector == 0, "whole vectors");
    constexpr std::uint32_t vectors = vector_lanes / lanes_per_vector;
    // std::array<__m128i> makes gcc warn that it ignores the type's
    // attributes (-Wignored-attributes).
    __m128i vector_products[vectors]; // NOLINT(*-avoid-c-arrays)
    __m128i vector_factors[vectors]; // NOLINT(*-avoid-c-arrays)
    for (std::uint32_t i = 0; i < vectors; ++i) {
        long long const j = 2LL * i; // the lane in the low slot
        vector_products[i] = _mm_set1_epi64x(1);
        vector_factors[i] = _mm_set_epi64x(2 * (j + 2), 2 * (j + 1)); // the high slot first
    }
    std::array<std::uint32_t, scalar_lanes> scalar_products {};
    std::array<std::uint32_t, scalar_lanes> scalar_factors {};
    for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
        std::uint32_t const j = vector_lanes + s;
        scalar_products[s] = 1;
        scalar_factors[s] = 2 * (j + 1);
    }
    __m128i const step = _mm_set1_epi64x(2LL * lanes);
    for (std::uint32_t round = 0; round < rounds; ++round) {
        for (std::uint32_t i = 0; i < vectors; ++i) {
            vector_products[i] = _mm_mul_epu32(vector_products[i], vector_factors[i]);
            vector_factors[i] = _mm_add_epi64(vector_factors[i], step);
        }
        for (std::uint32_t s = 0; s < scalar_lanes; ++s) {
            scalar_products[s] *= scalar_factors[s];
            scalar_factors[s] += 2 * lanes;
        }
    }
    for (__m128i const x : vector_products) {
        p *= static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
        p *= static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 8)));
    }
    for (std::uint32_t const x : scalar_products) {
        p *= x;
    }
#endif
    for (std::uint32_t k = rounds * lanes + 1; k <= factor_count; ++k) {
        p *= 2 * k;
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

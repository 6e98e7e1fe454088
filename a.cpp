#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>

int main()
{
    // Read by hand: scanf's %d is undefined for a number beyond int, and
    // std::from_chars needs the whole number in memory, however long it is.
    // Here a number out of range saturates to the nearest limit, in
    // constant memory, and no digit after the optional sign gives 0. The
    // program has one thread, so the bytes are taken without locking the
    // stream for each.
    int c = getchar_unlocked();
    while (c == ' ' || (c >= '\t' && c <= '\r')) {
        c = getchar_unlocked();
    }
    bool const negative = c == '-';
    if (c == '-' || c == '+') {
        c = getchar_unlocked();
    }
    std::uint64_t const limit = negative ? 2147483648U : 2147483647U;
    std::uint64_t u = 0;
    for (; c >= '0' && c <= '9'; c = getchar_unlocked()) {
        u = std::min(u * 10 + static_cast<std::uint64_t>(c - '0'), limit);
    }
    // End of input is not an error, but a read that failed is, even after
    // some digits: the number may have been cut short.
    if (std::ferror(stdin) != 0) {
        (void)std::fprintf(stderr, "a: read error: %s\n", std::strerror(errno));
        return 1;
    }
    auto const n = static_cast<std::int32_t>(
        negative ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u));

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The product does not depend on the order of its factors, so the
    // factors are dealt out to independent lanes that keep many
    // multiplications in flight instead of each waiting for the last. With
    // `stride` lanes, lane number j (1 .. stride) takes the factors 2k for
    // k = j, j + stride, j + 2 stride, ...; each lane's next factor is kept
    // and stepped by one addition. Whole rounds of the lanes, then the tail
    // after the last whole round, must cover k = 1 .. count exactly once.
    //
    // All m - 1 multiplications are made, even once the product is 0, here
    // in main, with no table of answers and nothing allocated: the time of
    // the work depends on n alone, and only a benchmark would see a shortcut.
    std::uint32_t p = 1;
#if defined(__SSE4_1__)
    // Plain 32-bit lanes, which the compiler puts in vectors. Each count was
    // the fastest measured for its level (bench/README.md); the comments say
    // how many registers the loop then holds.
#if defined(A_LANES)
    constexpr std::uint32_t stride = A_LANES; // fewer, for the tests alone
#elif defined(__AVX512F__)
    constexpr std::uint32_t stride = 128; // 8 zmm of products, 8 of factors, of 32
#elif defined(__AVX2__)
    constexpr std::uint32_t stride = 48; // 6 ymm of products, 6 of factors, of 16
#else
    constexpr std::uint32_t stride = 24; // 6 xmm of products, 6 of factors, of 16
#endif
    std::array<std::uint32_t, stride> q {};
    std::array<std::uint32_t, stride> f {};
    for (std::uint32_t j = 0; j < stride; ++j) {
        q[j] = 1;
        f[j] = 2 * (j + 1);
    }
    for (std::uint32_t round = count / stride; round > 0; --round) {
        for (std::uint32_t j = 0; j < stride; ++j) {
            q[j] *= f[j];
            f[j] += 2 * stride;
        }
    }
    for (std::uint32_t const x : q) {
        p *= x;
    }
#else
    // SSE2 alone has no 32-bit lane multiply. Each vector lane keeps its
    // product in the low half of a 64-bit slot: one pmuludq multiplies two
    // lanes, and the high halves it makes are never read. Vector i holds
    // lane 2i + 1 in its low slot and lane 2i + 2 in its high one; the scalar
    // lanes, plain integers for the scalar multiplier that works beside the
    // vector one, are the lanes after them. The loop holds the products, the
    // factors and the step in 15 of the 16 xmm registers: anything added to
    // it spills.
#if defined(A_LANES)
    static_assert(A_LANES % 2 == 0, "two lanes to a vector");
    constexpr std::uint32_t vectors = A_LANES / 2; // fewer, for the tests alone
#else
    constexpr std::uint32_t vectors = 7;
#endif
#if defined(A_SCALARS)
    constexpr std::uint32_t scalars = A_SCALARS; // fewer, for the tests alone
#else
    // A compromise between vendors: see bench/README.md.
    constexpr std::uint32_t scalars = 4;
#endif
    constexpr std::uint32_t stride = 2 * vectors + scalars;
    __m128i q[vectors]; // NOLINT(*-avoid-c-arrays): std::array<__m128i> drops its attributes
    __m128i f[vectors]; // NOLINT(*-avoid-c-arrays)
    for (std::uint32_t i = 0; i < vectors; ++i) {
        long long const low = 2LL * i + 1; // the lane in the low slot
        q[i] = _mm_set1_epi64x(1);
        f[i] = _mm_set_epi64x(2 * (low + 1), 2 * low); // the high slot first
    }
    std::array<std::uint32_t, scalars> qs {};
    std::array<std::uint32_t, scalars> fs {};
    for (std::uint32_t j = 0; j < scalars; ++j) {
        qs[j] = 1;
        fs[j] = 2 * (2 * vectors + j + 1);
    }
    __m128i const step = _mm_set1_epi64x(2LL * stride);
    for (std::uint32_t round = count / stride; round > 0; --round) {
        for (std::uint32_t i = 0; i < vectors; ++i) {
            q[i] = _mm_mul_epu32(q[i], f[i]);
            f[i] = _mm_add_epi64(f[i], step);
        }
        for (std::uint32_t j = 0; j < scalars; ++j) {
            qs[j] *= fs[j];
            fs[j] += 2 * stride;
        }
    }
    for (__m128i const x : q) {
        p *= static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
        p *= static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 8)));
    }
    for (std::uint32_t const x : qs) {
        p *= x;
    }
#endif
    for (std::uint32_t k = count / stride * stride + 1; k <= count; ++k) {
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

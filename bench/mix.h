// What the bare multiplier's mixes (multiplier.cpp) take: the widest
// vectors that the target multiplies 32-bit lanes in (with SSE2 alone,
// which has no such multiply, pmuludq on the low halves of two 64-bit
// slots), a's count of multiplications for n, and the line printed at the
// end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <emmintrin.h>

namespace mix {
#if defined(__SSE4_1__)
#if defined(__AVX512F__)
constexpr std::size_t vector_bytes = 64;
#elif defined(__AVX2__)
constexpr std::size_t vector_bytes = 32;
#else
constexpr std::size_t vector_bytes = 16;
#endif
using element = std::uint32_t;
using vec = element __attribute__((vector_size(vector_bytes)));
constexpr std::uint32_t lanes_per_vector = vector_bytes / sizeof(element);
inline vec multiply(vec a, vec b) { return a * b; }
#else
using element = long long;
using vec = __m128i;
constexpr std::uint32_t lanes_per_vector = 2;
inline vec multiply(vec a, vec b) { return _mm_mul_epu32(a, b); }
#endif

inline vec broadcast(std::uint32_t x) { return vec {} + static_cast<element>(x); }

// n from standard input. The benchmark's inputs are plain numbers in
// range, so scanf serves; without one the mix ends with status 1.
inline std::int32_t read_n()
{
    std::int32_t n = 0;
    if (std::scanf("%d", &n) != 1) { // NOLINT(cert-err34-c)
        std::exit(1);
    }
    return n;
}

// a's count of multiplications for n: m - 1, m being n / 2.
inline std::uint32_t count(std::int32_t n)
{
    std::int32_t const m = n / 2;
    return m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;
}
} // namespace mix

// Every loop over the chains or over a vector's lanes is unrolled whole, so
// that each chain sits in a register of its own: 16 covers the most chains
// of either kind (bench/CMakeLists.txt) and the widest vector's lanes.
#define UNROLL_WHOLE _Pragma("GCC unroll 16")
static_assert(mix::lanes_per_vector <= 16, "raise UNROLL_WHOLE");

namespace mix {
// Prints p times every lane of the vector chains and every scalar chain,
// modulo 2^32, as a signed line.
template <std::size_t V, std::size_t S>
void print_product(std::uint32_t p, vec const (&vectors)[V], // NOLINT(*-avoid-c-arrays)
    std::array<std::uint32_t, S> const& scalars)
{
    UNROLL_WHOLE
    for (std::uint32_t const x : scalars) {
        p *= x;
    }
    UNROLL_WHOLE
    for (vec const& x : vectors) {
        UNROLL_WHOLE
        for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
            p *= static_cast<std::uint32_t>(x[j]);
        }
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
}
} // namespace mix

// What the benchmark's mixes share: the widest vectors that the target
// multiplies 32-bit lanes in (with SSE2 alone, which has no such multiply,
// pmuludq on the low halves of two 64-bit slots), and a's count of
// multiplications for n.
#pragma once

#include <cstddef>
#include <cstdint>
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

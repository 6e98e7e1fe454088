// One mix of the limit for the benchmarks: as many 32-bit multiplications
// as a makes for the same n, and nothing else, in VECTORS chains of vector
// multiplications and SCALARS chains of plain 32-bit ones beside them, for
// the scalar multiplier. Each chain is multiplied again and again by one
// value held in a register, so that no factor is stepped and nothing is
// loaded. The vectors are the widest the target multiplies 32-bit lanes in;
// with SSE2 alone, which has no such multiply, pmuludq on the low halves of
// two 64-bit slots.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <emmintrin.h>

#if !defined(VECTORS) || !defined(SCALARS)
#error "build with -DVECTORS=V -DSCALARS=S"
#endif

namespace {
constexpr std::uint32_t vectors = VECTORS;
constexpr std::uint32_t scalars = SCALARS;
#if defined(__SSE4_1__)
#if defined(__AVX512F__)
constexpr std::size_t bytes = 64;
#elif defined(__AVX2__)
constexpr std::size_t bytes = 32;
#else
constexpr std::size_t bytes = 16;
#endif
using vec = std::uint32_t __attribute__((vector_size(bytes)));
constexpr std::uint32_t width = bytes / sizeof(std::uint32_t);
vec multiply(vec a, vec b) { return a * b; }
vec broadcast(std::uint32_t x) { return vec {} + x; }
std::uint32_t lane(vec v, std::uint32_t j) { return v[j]; }
#else
using vec = __m128i;
constexpr std::uint32_t width = 2;
vec multiply(vec a, vec b) { return _mm_mul_epu32(a, b); }
vec broadcast(std::uint32_t x) { return _mm_set1_epi64x(x); }
std::uint32_t lane(vec v, std::uint32_t j)
{
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(j == 0 ? v : _mm_srli_si128(v, 8)));
}
#endif
} // namespace

int main()
{
    std::int32_t n = 0;
    // The benchmark's inputs are plain numbers in range, so scanf serves.
    if (std::scanf("%d", &n) != 1) { // NOLINT(cert-err34-c)
        return 1;
    }
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The multipliers come from n, so that the compiler cannot fold them.
    std::uint32_t const w = static_cast<std::uint32_t>(n) | 1U;
    vec const v = broadcast(w);
    // Every chain must sit in a register of its own, so each loop over the
    // chains is unrolled whole.
    vec q[vectors]; // NOLINT(*-avoid-c-arrays): std::array<__m128i> drops its attributes
#pragma GCC unroll 16
    for (std::uint32_t i = 0; i < vectors; ++i) {
        q[i] = broadcast(i + 3);
    }
    std::array<std::uint32_t, scalars> s {};
#pragma GCC unroll 16
    for (std::uint32_t j = 0; j < scalars; ++j) {
        s.at(j) = j + 3;
    }
    for (std::uint32_t r = count / (vectors * width + scalars); r > 0; --r) {
#pragma GCC unroll 16
        for (vec& x : q) {
            x = multiply(x, v);
        }
#pragma GCC unroll 16
        for (std::uint32_t& x : s) {
            x *= w;
            // Each scalar chain stays in a general register, so that the
            // compiler cannot make the chains more vectors.
            __asm__("" : "+r"(x));
        }
    }
    std::uint32_t p = 1;
#pragma GCC unroll 16
    for (std::uint32_t const x : s) {
        p *= x;
    }
#pragma GCC unroll 16
    for (vec const& x : q) {
#pragma GCC unroll 16
        for (std::uint32_t j = 0; j < width; ++j) {
            p *= lane(x, j);
        }
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
    return 0;
}

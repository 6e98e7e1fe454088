// The limit for the benchmarks: as many 32-bit multiplications as a makes
// for the same n, and nothing else. They are made in independent chains,
// each multiplied again and again by one value held in a register, so that
// no factor is stepped and nothing is loaded; with enough chains the
// multipliers never wait for a result. Most chains are vectors, the widest
// the target multiplies 32-bit lanes in (with SSE2 alone, which has no such
// multiply, pmuludq on the low halves of two 64-bit slots); a few are plain
// integers, for the scalar multiplier, which works beside the vector one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <emmintrin.h>

namespace {
constexpr std::uint32_t chains = 12;
constexpr std::uint32_t scalars = 6; // s0 to s5 below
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
    vec const v = broadcast(static_cast<std::uint32_t>(n) | 1U);
    std::uint64_t const w = static_cast<std::uint32_t>(n) | 1U;
    vec q[chains]; // NOLINT(*-avoid-c-arrays): vectors, not std::array
    for (std::uint32_t i = 0; i < chains; ++i) {
        q[i] = broadcast(i + 3);
    }
    std::uint64_t s0 = 3;
    std::uint64_t s1 = 4;
    std::uint64_t s2 = 5;
    std::uint64_t s3 = 6;
    std::uint64_t s4 = 7;
    std::uint64_t s5 = 8;
    for (std::uint32_t r = count / (chains * width + scalars); r > 0; --r) {
        for (vec& x : q) {
            x = multiply(x, v);
        }
        s0 *= w;
        s1 *= w;
        s2 *= w;
        s3 *= w;
        s4 *= w;
        s5 *= w;
        // Each scalar chain stays in a general register, so that the
        // compiler cannot make them more vectors.
        __asm__("" : "+r"(s0), "+r"(s1), "+r"(s2), "+r"(s3), "+r"(s4), "+r"(s5));
    }
    auto p = static_cast<std::uint32_t>(s0 * s1 * s2 * s3 * s4 * s5);
    for (vec const& x : q) {
        for (std::uint32_t j = 0; j < width; ++j) {
            p *= lane(x, j);
        }
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
    return 0;
}

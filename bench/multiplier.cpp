// One mix of the bare multiplier for the benchmarks: as many 32-bit
// multiplications as a makes for the same n, and nothing else, in VECTORS
// chains of vector multiplications and SCALARS chains of plain 32-bit ones
// beside them, for the scalar multiplier. Each chain is multiplied again and again by one
// multiplier held in a register, so that no factor is stepped and nothing
// is loaded. The vectors are the widest the target multiplies 32-bit lanes
// in; with SSE2 alone, which has no such multiply, pmuludq on the low halves
// of two 64-bit slots.
//
// Every chain starts at 1, so the line printed is the multiplier to the
// power of the number of multiplications made, modulo 2^32: the tests check
// that number against a's.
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
constexpr std::size_t vector_bytes = 64;
#elif defined(__AVX2__)
constexpr std::size_t vector_bytes = 32;
#else
constexpr std::size_t vector_bytes = 16;
#endif
using vec = std::uint32_t __attribute__((vector_size(vector_bytes)));
constexpr std::uint32_t lanes_per_vector = vector_bytes / sizeof(std::uint32_t);
vec multiply(vec a, vec b) { return a * b; }
vec broadcast(std::uint32_t x) { return vec {} + x; }
std::uint32_t lane(vec v, std::uint32_t j) { return v[j]; }
#else
using vec = __m128i;
constexpr std::uint32_t lanes_per_vector = 2;
vec multiply(vec a, vec b) { return _mm_mul_epu32(a, b); }
vec broadcast(std::uint32_t x) { return _mm_set1_epi64x(x); }
std::uint32_t lane(vec v, std::uint32_t j)
{
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(j == 0 ? v : _mm_srli_si128(v, 8)));
}
#endif
constexpr std::uint32_t chains = vectors * lanes_per_vector + scalars;
} // namespace

// Every loop over the chains or over a vector's lanes is unrolled whole, so
// that each chain sits in a register of its own: 16 covers the most chains
// of either kind (bench/CMakeLists.txt) and the widest vector's lanes.
#define UNROLL_WHOLE _Pragma("GCC unroll 16")
static_assert(vectors <= 16 && scalars <= 16 && lanes_per_vector <= 16, "raise UNROLL_WHOLE");

int main()
{
    std::int32_t n = 0;
    // The benchmark's inputs are plain numbers in range, so scanf serves.
    if (std::scanf("%d", &n) != 1) { // NOLINT(cert-err34-c)
        return 1;
    }
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The multiplier comes from n, so that the compiler cannot fold it.
    std::uint32_t const multiplier = static_cast<std::uint32_t>(n) | 1U;
    vec const vector_multiplier = broadcast(multiplier);
    // The chains start alike and are multiplied alike: each start is
    // hidden from the compiler, so that it cannot merge them into one.
    // std::array<__m128i> makes gcc warn that it ignores the type's attributes.
    vec vector_chains[vectors]; // NOLINT(*-avoid-c-arrays)
    UNROLL_WHOLE
    for (vec& x : vector_chains) {
        x = broadcast(1);
        __asm__("" : "+x"(x));
    }
    std::array<std::uint32_t, scalars> scalar_chains {};
    UNROLL_WHOLE
    for (std::uint32_t& x : scalar_chains) {
        x = 1;
        __asm__("" : "+r"(x));
    }

    // The multiplications after the last whole round, made first, so that
    // nothing but the chains, the multiplier and the round count is held
    // through the rounds.
    std::uint32_t p = 1;
    for (std::uint32_t k = count % chains; k > 0; --k) {
        p *= multiplier;
    }
    for (std::uint32_t round = count / chains; round > 0; --round) {
        UNROLL_WHOLE
        for (vec& x : vector_chains) {
            x = multiply(x, vector_multiplier);
        }
        UNROLL_WHOLE
        for (std::uint32_t& x : scalar_chains) {
            x *= multiplier;
            // Each scalar chain stays in a general register, so that the
            // compiler cannot make the chains more vectors.
            __asm__("" : "+r"(x));
        }
    }
    UNROLL_WHOLE
    for (std::uint32_t const x : scalar_chains) {
        p *= x;
    }
    UNROLL_WHOLE
    for (vec const& x : vector_chains) {
        UNROLL_WHOLE
        for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
            p *= lane(x, j);
        }
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
    return 0;
}

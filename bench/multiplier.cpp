// One mix of the bare multiplier for the benchmarks: as many 32-bit
// multiplications as a makes for the same n, and nothing else, in VECTORS
// chains of vector multiplications and SCALARS chains of plain 32-bit ones
// beside them, for the scalar multiplier (bench/mix.h says which vectors).
// Each chain is multiplied again and again by one multiplier held in a
// register, so that no factor is stepped and nothing is loaded.
//
// Every chain starts at 1, so the line printed is the multiplier to the
// power of the number of multiplications made, modulo 2^32: the tests check
// that number against a's.
#include "mix.h"

#include <array>
#include <cstdint>

#if !defined(VECTORS) || !defined(SCALARS)
#error "build with -DVECTORS=V -DSCALARS=S"
#endif

namespace {
using mix::lanes_per_vector;
using mix::vec;
constexpr std::uint32_t vectors = VECTORS;
constexpr std::uint32_t scalars = SCALARS;
constexpr std::uint32_t chains = vectors * lanes_per_vector + scalars;
static_assert(vectors <= 16 && scalars <= 16, "raise UNROLL_WHOLE");
} // namespace

int main()
{
    std::int32_t const n = mix::read_n();
    std::uint32_t const count = mix::count(n);

    // The multiplier comes from n, so that the compiler cannot fold it.
    std::uint32_t const multiplier = static_cast<std::uint32_t>(n) | 1U;
    vec const vector_multiplier = mix::broadcast(multiplier);
    // The chains start alike and are multiplied alike: each start is
    // hidden from the compiler, so that it cannot merge them into one.
    // std::array<__m128i> makes gcc warn that it ignores the type's attributes.
    vec vector_chains[vectors]; // NOLINT(*-avoid-c-arrays)
    UNROLL_WHOLE
    for (vec& x : vector_chains) {
        x = mix::broadcast(1);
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
            x = mix::multiply(x, vector_multiplier);
        }
        UNROLL_WHOLE
        for (std::uint32_t& x : scalar_chains) {
            x *= multiplier;
            // Each scalar chain stays in a general register, so that the
            // compiler cannot make the chains more vectors.
            __asm__("" : "+r"(x));
        }
    }
    mix::print_product(p, vector_chains, scalar_chains);
    return 0;
}

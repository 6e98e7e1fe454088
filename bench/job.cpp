// One mix of the job's limit for the benchmarks: a's job, as many 32-bit
// multiplications as a makes for the same n, each by a factor of its own
// made by an addition, in VECTORS chains of vector multiplications and
// SCALARS chains of plain 32-bit ones beside them, for the scalar
// multiplier. The vectors' factors are kept in STEPPERS vectors, each
// stepped once a round: vector i is multiplied by factor vector i %
// STEPPERS plus a constant for i / STEPPERS, made anew each round. With
// STEPPERS = VECTORS each vector has a factor vector of its own (2 VECTORS
// + 1 registers); with 1 the products, the factors, the step and the sum
// take VECTORS + 3, the constants being loaded where the registers run out.
// Each scalar chain steps a factor of its own. bench/mix.h says which
// vectors.
//
// The factors are the odd numbers 3, 5, ..., 2 count + 1, so that the line
// printed, their product modulo 2^32, is never 0 and the tests can check it.
#include "mix.h"

#include <array>
#include <cstdint>

#if !defined(VECTORS) || !defined(STEPPERS) || !defined(SCALARS)
#error "build with -DVECTORS=V -DSTEPPERS=U -DSCALARS=S"
#endif

namespace {
using mix::element;
using mix::lanes_per_vector;
using mix::vec;
constexpr std::uint32_t vectors = VECTORS;
constexpr std::uint32_t steppers = STEPPERS;
constexpr std::uint32_t scalars = SCALARS;
static_assert(vectors % steppers == 0, "the factor vectors take equal turns");
static_assert(vectors <= 16 && scalars <= 16, "raise UNROLL_WHOLE");
constexpr std::uint32_t vector_lanes = vectors * lanes_per_vector;
constexpr std::uint32_t chains = vector_lanes + scalars;
} // namespace

int main()
{
    std::int32_t const n = mix::read_n();
    std::uint32_t const count = mix::count(n);
    std::uint32_t const rounds = count / chains;

    // Factor k is 2k + 1: in round r the vectors take the next vector_lanes
    // k from r * vector_lanes + 1, a vector's lanes at a time, the scalar
    // chains the next scalars from rounds * vector_lanes + r * scalars + 1,
    // and the rest after them are made first, so that nothing but
    // the chains, their factors, the product of the rest and the round count
    // is held through the rounds.
    std::uint32_t p = 1;
    for (std::uint32_t k = rounds * chains + 1; k <= count; ++k) {
        p *= 2 * k + 1;
    }
    // std::array<__m128i> makes gcc warn that it ignores the type's attributes.
    vec products[vectors]; // NOLINT(*-avoid-c-arrays)
    UNROLL_WHOLE
    for (vec& x : products) {
        x = mix::broadcast(1);
    }
    vec factors[steppers]; // NOLINT(*-avoid-c-arrays)
    UNROLL_WHOLE
    for (std::uint32_t i = 0; i < steppers; ++i) {
        UNROLL_WHOLE
        for (std::uint32_t j = 0; j < lanes_per_vector; ++j) {
            factors[i][j] = 2 * (static_cast<element>(i) * lanes_per_vector + j + 1) + 1;
        }
    }
    vec const step = vec {} + 2 * static_cast<element>(vector_lanes);
    std::array<std::uint32_t, scalars> scalar_products {};
    UNROLL_WHOLE
    for (std::uint32_t& x : scalar_products) {
        x = 1;
    }
    std::array<std::uint32_t, scalars> scalar_factors {};
    UNROLL_WHOLE
    for (std::uint32_t s = 0; s < scalars; ++s) {
        scalar_factors[s] = 2 * (rounds * vector_lanes + s + 1) + 1;
    }

    for (std::uint32_t round = rounds; round > 0; --round) {
        UNROLL_WHOLE
        for (std::uint32_t i = 0; i < vectors; ++i) {
            std::uint32_t const offset = 2 * steppers * lanes_per_vector * (i / steppers);
            products[i]
                = mix::multiply(products[i], factors[i % steppers] + static_cast<element>(offset));
        }
        UNROLL_WHOLE
        for (vec& x : factors) {
            x += step;
        }
        UNROLL_WHOLE
        for (std::uint32_t s = 0; s < scalars; ++s) {
            scalar_products[s] *= scalar_factors[s];
            scalar_factors[s] += 2 * scalars;
            // Each scalar chain and its factor stay in general registers of
            // their own, so that the compiler can neither make the chains
            // more vectors nor make each factor anew from a shared one, which
            // costs gcc a move or two a round.
            __asm__("" : "+r"(scalar_products[s]), "+r"(scalar_factors[s]));
        }
    }
    mix::print_product(p, products, scalar_products);
    return 0;
}

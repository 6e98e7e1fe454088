// The ceiling for the benchmarks: the same multiplications as a, written
// with GNU vector types as wide as the building machine's vector registers,
// so that nothing is left to the compiler's vectoriser. Each accumulator
// holds one register of partial products and one of the next factors,
// which a single vector addition steps on.
//
// Accumulators swept on this project's build machine (AVX-512, 32 vector
// registers), n = 2147483647, whole runs started through sh: 2 took 36 ms,
// 4 took 20 ms, 6 took 17 ms, 8 to 14 all took 16 ms, within noise of each
// other, and 16 took 23 ms, its 33 registers no longer fitting. Twelve it
// is. Machines with 16 vector registers get 6, which fit there with their
// factors and the step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace {
#if defined(__AVX512F__)
constexpr std::size_t bytes = 64;
constexpr std::size_t accumulators = 12;
#elif defined(__AVX__)
constexpr std::size_t bytes = 32;
constexpr std::size_t accumulators = 6;
#else
constexpr std::size_t bytes = 16;
constexpr std::size_t accumulators = 6;
#endif
using vec = std::uint32_t __attribute__((vector_size(bytes)));
constexpr std::uint32_t width = bytes / sizeof(std::uint32_t);
constexpr std::uint32_t lanes = accumulators * width;
} // namespace

int main()
{
    std::int32_t n = 0;
    std::cin >> n;
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    vec q[accumulators]; // NOLINT(*-avoid-c-arrays): vectors, not std::array
    vec f[accumulators]; // NOLINT(*-avoid-c-arrays)
    for (std::uint32_t i = 0; i < accumulators; ++i) {
        for (std::uint32_t j = 0; j < width; ++j) {
            q[i][j] = 1;
            f[i][j] = 2 * (i * width + j + 1);
        }
    }
    std::uint32_t k = 1;
    for (; count - (k - 1) >= lanes; k += lanes) {
        for (std::uint32_t i = 0; i < accumulators; ++i) {
            q[i] *= f[i];
            f[i] += 2 * lanes;
        }
    }
    std::uint32_t p = 1;
    for (; k <= count; ++k) {
        p *= 2 * k;
    }
    for (vec const& v : q) {
        for (std::uint32_t j = 0; j < width; ++j) {
            p *= v[j];
        }
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
    return 0;
}

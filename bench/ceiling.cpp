// The ceiling for the benchmarks: the same multiplications as a, written
// with GNU vector types of CEILING_BYTES bytes, CEILING_ACCUMULATORS of them,
// so that nothing is left to the compiler's vectoriser. Each accumulator
// holds one vector of partial products and one of the next factors, which a
// single vector addition steps on. Each step multiplies the factors by the
// ones a round later before they join the partial products, so that only
// every other multiplication waits for the one before it. The build makes
// one program for each width and count worth trying; bench/run takes the
// fastest.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {
constexpr std::size_t bytes = CEILING_BYTES;
constexpr std::size_t accumulators = CEILING_ACCUMULATORS;
using vec = std::uint32_t __attribute__((vector_size(bytes)));
constexpr std::uint32_t width = bytes / sizeof(std::uint32_t);
constexpr std::uint32_t lanes = accumulators * width;
} // namespace

int main()
{
    std::int32_t n = 0;
    // The benchmark's inputs are plain numbers in range, so scanf serves and
    // the program starts as cheaply as a.
    if (std::scanf("%d", &n) != 1) { // NOLINT(cert-err34-c)
        return 1;
    }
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
    for (; count - (k - 1) >= 2 * lanes; k += 2 * lanes) {
        for (std::uint32_t i = 0; i < accumulators; ++i) {
            q[i] *= f[i] * (f[i] + 2 * lanes);
            f[i] += 4 * lanes;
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

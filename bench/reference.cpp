// The reference for the benchmarks: the same program with one running
// product, so that every multiplication waits for the one before it.
#include <cstdint>
#include <cstdio>

int main()
{
    std::int32_t n = 0;
    // The benchmark's inputs are plain numbers in range, so scanf serves and
    // the program starts as cheaply as a.
    if (std::scanf("%d", &n) != 1) { // NOLINT(cert-err34-c)
        return 1;
    }
    std::int32_t const m = n / 2;
    std::uint32_t p = 1;
    for (std::int32_t i = 2; i <= m; ++i) {
        p *= 2 * static_cast<std::uint32_t>(i - 1);
    }
    std::printf("%d\n", static_cast<std::int32_t>(p));
    return 0;
}

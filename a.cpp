#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

int main()
{
    // Unlike scanf's %d, stream extraction is defined for all input: a number
    // out of range saturates to the nearest limit and no number at all gives 0.
    std::int32_t n = 0;
    std::cin >> n;

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // Independent partial products let many multiplications run at once.
    constexpr std::uint32_t lanes = 64;
    std::array<std::uint32_t, lanes> q {};
    q.fill(1);
    std::uint32_t k = 1;
    for (; count - (k - 1) >= lanes; k += lanes) {
        for (std::uint32_t j = 0; j < lanes; ++j) {
            q[j] *= 2 * (k + j);
        }
    }
    std::uint32_t p = 1;
    for (; k <= count; ++k) {
        p *= 2 * k;
    }
    for (std::uint32_t const x : q) {
        p *= x;
    }

    // Output that never arrived must not pass for success.
    if (std::printf("%d\n", static_cast<std::int32_t>(p)) < 0 || std::fflush(stdout) == EOF) {
        (void)std::fprintf(stderr, "a: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

int main()
{
    // Unlike scanf's %d, stream extraction is defined for all input: a number
    // out of range saturates to the nearest limit and no number at all gives 0.
    std::int32_t n = 0;
    std::cin >> n;
    // End of input is not an error, but a read that failed is, even after
    // some digits: the number may have been cut short.
    if (std::ferror(stdin) != 0) {
        (void)std::fprintf(stderr, "a: read error: %s\n", std::strerror(errno));
        return 1;
    }

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The product does not depend on the order of its factors, so lane j
    // takes every factor 2k with k = j + 1 modulo `lanes`. Each lane's next
    // factor is kept and stepped by one addition, not worked out again from
    // k. The lanes are independent, so the compiler keeps many vector
    // multiplications in flight instead of each waiting for the last: 128
    // lanes are eight 512-bit vectors of products and eight of factors,
    // enough to keep AVX-512's multipliers busy.
    constexpr std::uint32_t lanes = 128;
    std::array<std::uint32_t, lanes> q {};
    std::array<std::uint32_t, lanes> f {};
    for (std::uint32_t j = 0; j < lanes; ++j) {
        q[j] = 1;
        f[j] = 2 * (j + 1);
    }
    std::uint32_t k = 1;
    for (; count - (k - 1) >= lanes; k += lanes) {
        for (std::uint32_t j = 0; j < lanes; ++j) {
            q[j] *= f[j];
            f[j] += 2 * lanes;
        }
    }
    std::uint32_t p = 1;
    for (; k <= count; ++k) {
        p *= 2 * k;
    }
    for (std::uint32_t const x : q) {
        p *= x;
    }

    // Output that never arrived must not pass for success. Some file systems
    // report a failed write only when the file is closed, so the descriptor
    // is closed here and that checked too. It is closed below the C stream,
    // which stays open and empty: the stream library flushes it again at
    // exit, which on a closed stream would be undefined.
    if (std::printf("%d\n", static_cast<std::int32_t>(p)) < 0 || std::fflush(stdout) == EOF
        || ::close(STDOUT_FILENO) != 0) {
        (void)std::fprintf(stderr, "a: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

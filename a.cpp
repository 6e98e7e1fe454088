#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main()
{
    // Read by hand: scanf's %d is undefined for a number beyond int, and
    // std::from_chars needs the whole number in memory, however long it is.
    // Here a number out of range saturates to the nearest limit, in
    // constant memory, and no digit after the optional sign gives 0.
    int c = std::getchar();
    while (c == ' ' || (c >= '\t' && c <= '\r')) {
        c = std::getchar();
    }
    bool const negative = c == '-';
    if (c == '-' || c == '+') {
        c = std::getchar();
    }
    std::uint64_t const limit = negative ? 2147483648U : 2147483647U;
    std::uint64_t u = 0;
    for (; c >= '0' && c <= '9'; c = std::getchar()) {
        u = std::min(u * 10 + static_cast<std::uint64_t>(c - '0'), limit);
    }
    // End of input is not an error, but a read that failed is, even after
    // some digits: the number may have been cut short.
    if (std::ferror(stdin) != 0) {
        (void)std::fprintf(stderr, "a: read error: %s\n", std::strerror(errno));
        return 1;
    }
    auto const n = static_cast<std::int32_t>(
        negative ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u));

    // The factors are 2k for k = 1 .. m - 1, multiplied in unsigned
    // arithmetic: it wraps modulo 2^32, where signed overflow is undefined.
    std::int32_t const m = n / 2;
    std::uint32_t const count = m > 1 ? static_cast<std::uint32_t>(m - 1) : 0;

    // The product does not depend on the order of its factors, so lane j
    // takes every factor 2k with k = j + 1 modulo `lanes`. Each lane's next
    // factor is kept and stepped by one addition, not worked out again from
    // k. The lanes are independent, so the compiler keeps many vector
    // multiplications in flight instead of each waiting for the last. With
    // AVX-512's 32 vector registers, 128 lanes are eight 512-bit vectors of
    // products and eight of factors (64 to 256 ran alike). With 16
    // registers, 48 lanes are six 256-bit vectors of each with AVX2, faster
    // there than 32 or 64; with SSE2 alone, 24 to 64 ran alike.
#if defined(__AVX512F__)
    constexpr std::uint32_t lanes = 128;
#else
    constexpr std::uint32_t lanes = 48;
#endif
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
    // report a failed write only when the file is closed, so standard output
    // is closed here and that checked too.
    if (std::printf("%d\n", static_cast<std::int32_t>(p)) < 0 || std::fclose(stdout) != 0) {
        (void)std::fprintf(stderr, "a: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// Included by a.cpp, and by tests/a_test.cpp, whose sweep straddles it.
#pragma once
#include <cstdint>

// Below this many factors the lanes are not started, and the factors are
// multiplied one after another, in general registers: on Intel's
// processors with AVX-512 the first 512-bit instruction, or heavy 256-bit
// one such as a multiply, lowers the core's clock for a while. On a
// Skylake-SP a run that is mostly start-up took half as long again as one
// that did nothing; this many factors one after another take some tens of
// microseconds (bench/README.md, "What rests on which processor").
[[maybe_unused]] constexpr std::uint32_t shipped_lanes_from = 1U << 15;

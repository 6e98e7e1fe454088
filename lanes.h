// How many lanes a's loop deals the factors out to (see a.cpp's main), as
// measured for each level in bench/README.md, "Lane counts": vectors times
// the lanes each vector holds. The tests include this file, built for the
// same level, to know the counts of the build they test.
#pragma once

#include <cstdint>

#if defined(__SSE4_1__)
// SSE4.1 brings pmulld, a multiply of 32-bit lanes, so plain 32-bit lanes
// suffice: the compiler multiplies them in vectors. Their products and
// their factors take 6 + 6 of the 16 ymm registers with AVX2 and 6 + 6 of
// the 16 xmm with SSE4.1, where one more vector of each spills to memory
// and none was faster; with AVX-512, 8 + 8 of the 32 zmm, which tied with
// fewer and beat more. Whether the compiler uses zmm for this loop depends
// on its tuning for the -march given: see A_MARCH in CMakeLists.txt.
#if defined(__AVX512F__)
constexpr std::uint32_t shipped_vectors = 8;
constexpr std::uint32_t lanes_per_vector = 16; // zmm
#elif defined(__AVX2__)
constexpr std::uint32_t shipped_vectors = 6;
constexpr std::uint32_t lanes_per_vector = 8; // ymm
#else
constexpr std::uint32_t shipped_vectors = 6;
constexpr std::uint32_t lanes_per_vector = 4; // xmm
#endif
constexpr std::uint32_t shipped_scalar_lanes = 0;
#else
// SSE2 alone multiplies only the low halves of 64-bit slots (pmuludq), so
// the lanes are written out as 7 xmm registers of two lanes each, the
// fastest count measured, beside 4 lanes in general registers for the
// scalar multiplier. Why 4, where this machine would take more:
// bench/README.md, "Scalar lanes beside the vectors".
constexpr std::uint32_t shipped_vectors = 7;
constexpr std::uint32_t lanes_per_vector = 2; // 64-bit slots of an xmm
constexpr std::uint32_t shipped_scalar_lanes = 4;
#endif
constexpr std::uint32_t shipped_vector_lanes = shipped_vectors * lanes_per_vector;

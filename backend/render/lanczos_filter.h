#pragma once

#include <cstddef>
#include <cstdint>

// The resampler's inner loop, in one version per instruction set. Only one runs on a given
// processor, so tests reach each version here to hold them all to the same sums.
namespace tavolux::lanczos {

// Fixed-point weights: 1 << weight_bits is a weight of one.
inline constexpr int weight_bits = 14;

// Filters bytes [at, at + chunk_bytes) of `taps` rows, `stride` bytes apart, into `out`.
using ChunkFilter = void (*)(const std::uint8_t* rows, std::size_t stride,
                             const std::int16_t* weights, std::uint32_t taps, std::size_t at,
                             std::uint8_t* out);
inline constexpr std::size_t chunk_bytes = 32;

void filter_chunk(const std::uint8_t* rows, std::size_t stride, const std::int16_t* weights,
                  std::uint32_t taps, std::size_t at, std::uint8_t* out);
#if defined(__x86_64__)
void filter_chunk_avx2(const std::uint8_t* rows, std::size_t stride, const std::int16_t* weights,
                       std::uint32_t taps, std::size_t at, std::uint8_t* out);
#endif

// The fastest version this processor runs.
ChunkFilter best_chunk_filter();

// out[i] = Σ weights[k] × rows[k × stride + i] for the `row_bytes` bytes of one output row,
// whole chunks through `filter`, the rest byte by byte.
void filter_row(ChunkFilter filter, const std::uint8_t* rows, std::size_t stride,
                std::size_t row_bytes, const std::int16_t* weights, std::uint32_t taps,
                std::uint8_t* out);

}  // namespace tavolux::lanczos

/*
 * Compares each runnable version of the row filter with a plain floating-point calculation of the
 * same weighted sums. Each round makes random rows and weights, works out the expected bytes one
 * by one, then sends the same data through filter_row for each version. The results must agree
 * exactly.
 */
#include "render/lanczos_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tavolux::lanczos {
namespace {

// Every version this processor can run: on most machines more than the resampler picks.
std::vector<ChunkFilter> runnable_filters() {
  std::vector<ChunkFilter> filters{filter_chunk};
#if defined(__x86_64__)
  // The processor is asked first, since running AVX2 instructions without support would end the
  // test program.
  if (__builtin_cpu_supports("avx2")) filters.push_back(filter_chunk_avx2);
#endif
  return filters;
}

TEST(LanczosFilter, EveryVersionGivesTheRoundedSumsOverRowsOfAnyLength) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255), weight(-4000, 12000);
  // Lengths just below, at and just above 32 and 64 test the leftover bytes around whole 32-byte
  // AVX2 registers.
  for (std::size_t row_bytes : {1, 3, 31, 32, 33, 63, 64, 65, 96, 141}) {
    for (std::uint32_t taps : {1u, 2u, 5u, 8u, 13u}) {
      // Buffers of exactly the bytes filtered: AddressSanitizer reports any access past them.
      std::vector<std::uint8_t> rows(row_bytes * taps);
      for (auto& b : rows) b = static_cast<std::uint8_t>(byte(random));
      std::vector<std::int16_t> weights(taps);
      for (auto& w : weights) w = static_cast<std::int16_t>(weight(random));
      std::vector<std::uint8_t> expected(row_bytes);
      for (std::size_t i = 0; i < row_bytes; ++i) {
        double sum = 0;
        for (std::uint32_t k = 0; k < taps; ++k) sum += weights[k] * rows[k * row_bytes + i];
        // Adding a half before floor rounds halves upwards, also below zero: -2.5 gives -2, where
        // std::round would give -3.
        double rounded = std::floor(sum / (1 << weight_bits) + 0.5);
        expected[i] = static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
      }
      for (ChunkFilter filter : runnable_filters()) {
        std::vector<std::uint8_t> out(row_bytes);
        filter_row(filter, rows.data(), row_bytes, row_bytes, weights.data(), taps, out.data());
        EXPECT_EQ(out, expected) << row_bytes << " bytes, " << taps << " taps, version "
                                 << (filter == filter_chunk ? "portable" : "AVX2");
      }
    }
  }
}

}  // namespace
}  // namespace tavolux::lanczos

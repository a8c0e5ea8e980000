#include "render/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/raster.h"
#include "render/lanczos_filter.h"

namespace tavolux {
namespace {

using lanczos::weight_bits;
constexpr double lobes = 3.0;
// Output rows produced per pass: small enough for the work buffers to stay in cache.
constexpr std::uint32_t band_rows = 64;

double lanczos3(double t) {
  t = std::abs(t);
  if (t < 1e-9) return 1.0;
  if (t >= lobes) return 0.0;
  double third = std::numbers::pi * t / lobes;
  double s = std::sin(third);
  // sin(3a) = 3 sin a − 4 sin³ a: one sine instead of two, for the many taps of a large cell.
  return lobes * (3 * s - 4 * s * s * s) * s / (lobes * lobes * third * third);
}

// For each output pixel, the first source index and fixed-point weights of its taps.
struct FilterBank {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> taps;
  std::vector<std::int16_t> weights;  // `width` per output, zero-padded
  std::size_t width = 0;
};

FilterBank make_bank(const ResampleAxis& axis, std::uint32_t source_size) {
  double scale = axis.size / axis.out_size;
  double stretch = std::max(1.0, scale);
  double support = lobes * stretch;
  FilterBank bank;
  bank.width = static_cast<std::size_t>(std::ceil(2 * support)) + 1;
  bank.start.resize(axis.count);
  bank.taps.resize(axis.count);
  bank.weights.assign(bank.width * axis.count, 0);
  std::vector<double> raw(bank.width);
  std::int64_t last = static_cast<std::int64_t>(source_size) - 1;

  for (std::uint32_t o = 0; o < axis.count; ++o) {
    double centre = axis.start + (axis.first + o + 0.5) * scale - 0.5;
    std::int64_t low = static_cast<std::int64_t>(std::ceil(centre - support));
    std::int64_t high = static_cast<std::int64_t>(std::floor(centre + support));
    high = std::min<std::int64_t>(high, low + static_cast<std::int64_t>(bank.width) - 1);

    // Taps beyond the source's edges fold onto the edge pixels.
    std::int64_t first = std::clamp<std::int64_t>(low, 0, last);
    std::int64_t end = std::clamp<std::int64_t>(high, 0, last);
    std::fill(raw.begin(), raw.end(), 0.0);
    double total = 0;
    for (std::int64_t i = low; i <= high; ++i) {
      double w = lanczos3((static_cast<double>(i) - centre) / stretch);
      raw[std::clamp(i, first, end) - first] += w;
      total += w;
    }
    if (total == 0) {
      raw[0] = total = 1;  // no tap reached the kernel's body: take the nearest pixel
    }

    // Rounding the running sum keeps the weights' total exact and spreads the rounding error,
    // which matters when many tiny weights would otherwise all round to zero.
    std::int16_t* out = &bank.weights[o * bank.width];
    double running = 0;
    long previous = 0;
    std::size_t count = static_cast<std::size_t>(end - first + 1);
    for (std::size_t k = 0; k < count; ++k) {
      running += raw[k] / total;
      long rounded = std::lround(running * (1 << weight_bits));
      out[k] = static_cast<std::int16_t>(rounded - previous);
      previous = rounded;
    }
    bank.start[o] = static_cast<std::uint32_t>(first);
    bank.taps[o] = static_cast<std::uint32_t>(count);
  }
  return bank;
}

// out row o = Σ weights(o) × input rows from start(o), for outputs [first, first + count) of
// `bank`, over `row_bytes` bytes of each row. Used for both directions: the horizontal pass runs
// on transposed rows.
void filter_rows(const std::uint8_t* input, std::size_t input_stride, std::size_t row_bytes,
                 const FilterBank& bank, std::uint32_t first, std::uint32_t count,
                 std::uint8_t* output, std::size_t output_stride) {
  static const lanczos::ChunkFilter filter = lanczos::best_chunk_filter();
  for (std::uint32_t o = 0; o < count; ++o) {
    const std::int16_t* weights = &bank.weights[(first + o) * bank.width];
    const std::uint8_t* rows = input + bank.start[first + o] * input_stride;
    std::uint32_t taps = bank.taps[first + o];
    lanczos::filter_row(filter, rows, input_stride, row_bytes, weights, taps,
                        output + o * output_stride);
  }
}

// out pixel (y, x) = in pixel (x, y), for an in picture of `width` × `height` pixels.
void transpose(const std::uint8_t* in, std::size_t in_stride, std::uint32_t width,
               std::uint32_t height, std::uint8_t* out, std::size_t out_stride) {
  constexpr std::uint32_t tile = 32;
  for (std::uint32_t y0 = 0; y0 < height; y0 += tile) {
    std::uint32_t y1 = std::min(height, y0 + tile);
    for (std::uint32_t x0 = 0; x0 < width; x0 += tile) {
      std::uint32_t x1 = std::min(width, x0 + tile);
      for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* src = in + y * in_stride;
        for (std::size_t x = x0; x < x1; ++x) {
          std::uint8_t* dst = out + x * out_stride + y * 3;
          dst[0] = src[x * 3];
          dst[1] = src[x * 3 + 1];
          dst[2] = src[x * 3 + 2];
        }
      }
    }
  }
}

// Averages blocks of `kx` × `ky` pixels (fewer at the right and bottom edges).
Raster box_reduce(const RgbView& source, std::uint32_t kx, std::uint32_t ky) {
  Raster out((source.width + kx - 1) / kx, (source.height + ky - 1) / ky);
  std::vector<std::uint32_t> sums(std::size_t{out.width()} * 3);
  for (std::uint32_t oy = 0; oy < out.height(); ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    std::uint32_t y0 = oy * ky, y1 = std::min(source.height, y0 + ky);
    for (std::uint32_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = source.data + y * source.stride;
      for (std::uint32_t ox = 0; ox < out.width(); ++ox) {
        std::uint32_t* sum = &sums[std::size_t{ox} * 3];
        for (std::size_t x = std::size_t{ox} * kx,
                         end = std::min<std::size_t>(source.width, x + kx);
             x < end; ++x) {
          sum[0] += row[x * 3];
          sum[1] += row[x * 3 + 1];
          sum[2] += row[x * 3 + 2];
        }
      }
    }
    std::uint8_t* out_row = out.row(oy);
    for (std::uint32_t ox = 0; ox < out.width(); ++ox) {
      std::uint32_t count = (std::min(source.width, (ox + 1) * kx) - ox * kx) * (y1 - y0);
      for (int c = 0; c < 3; ++c)
        out_row[ox * 3 + c] = std::uint8_t((sums[ox * 3 + c] + count / 2) / count);
    }
  }
  return out;
}

// The whole blocks to average before filtering: the reduction beyond 2 in whole steps.
std::uint32_t block_size(const ResampleAxis& axis) {
  return static_cast<std::uint32_t>(std::max(1.0, std::floor(axis.size / axis.out_size / 2)));
}

}  // namespace

void resample_lanczos3(const RgbView& source, const ResampleAxis& x, const ResampleAxis& y,
                       RgbTarget target) {
  if (x.count == 0 || y.count == 0) return;
  std::uint32_t kx = block_size(x), ky = block_size(y);
  if (kx > 1 || ky > 1) {
    Raster averaged = box_reduce(source, kx, ky);
    resample_lanczos3({averaged.data(), averaged.stride(), averaged.width(), averaged.height()},
                      {x.start / kx, x.size / kx, x.out_size, x.first, x.count},
                      {y.start / ky, y.size / ky, y.out_size, y.first, y.count}, target);
    return;
  }
  FilterBank across = make_bank(x, source.width);
  FilterBank down = make_bank(y, source.height);

  // Only the source columns that the produced outputs reach take part.
  std::uint32_t column_first = across.start.front();
  std::uint32_t column_end = 0;
  for (std::uint32_t o = 0; o < x.count; ++o) {
    column_first = std::min(column_first, across.start[o]);
    column_end = std::max(column_end, across.start[o] + across.taps[o]);
  }
  for (auto& s : across.start) s -= column_first;
  std::uint32_t columns = column_end - column_first;

  // Vertical pass into a band, then the horizontal pass as a vertical one on the transposed band.
  std::vector<std::uint8_t> band(std::size_t{band_rows} * columns * 3);
  std::vector<std::uint8_t> band_turned(band.size());
  std::vector<std::uint8_t> result_turned(std::size_t{x.count} * band_rows * 3);
  for (std::uint32_t y0 = 0; y0 < y.count; y0 += band_rows) {
    std::uint32_t rows = std::min(band_rows, y.count - y0);
    filter_rows(source.data + std::size_t{column_first} * 3, source.stride,
                std::size_t{columns} * 3, down, y0, rows, band.data(), std::size_t{columns} * 3);
    transpose(band.data(), std::size_t{columns} * 3, columns, rows, band_turned.data(),
              std::size_t{rows} * 3);
    filter_rows(band_turned.data(), std::size_t{rows} * 3, std::size_t{rows} * 3, across, 0,
                x.count, result_turned.data(), std::size_t{rows} * 3);
    transpose(result_turned.data(), std::size_t{rows} * 3, rows, x.count,
              target.data + y0 * target.stride, target.stride);
  }
}

namespace lanczos {

// Bytes filtered together: their sums stay in registers across all taps instead of going through
// memory once per tap.
void filter_chunk(const std::uint8_t* rows, std::size_t stride, const std::int16_t* weights,
                  std::uint32_t taps, std::size_t at, std::uint8_t* out) {
  std::int32_t sum[chunk_bytes];
  for (std::size_t i = 0; i < chunk_bytes; ++i) sum[i] = 1 << (weight_bits - 1);
  for (std::uint32_t k = 0; k < taps; ++k) {
    const std::uint8_t* row = rows + k * stride + at;
    std::int32_t weight = weights[k];
    for (std::size_t i = 0; i < chunk_bytes; ++i) sum[i] += weight * row[i];
  }
  for (std::size_t i = 0; i < chunk_bytes; ++i) {
    out[at + i] = static_cast<std::uint8_t>(std::clamp(sum[i] >> weight_bits, 0, 255));
  }
}

#if defined(__x86_64__)
// The same sums with AVX2, two taps per multiply-add: bytes of rows k and k + 1 are interleaved
// into 16-bit pairs and multiplied by the pair of weights at once. Same integers, same result.
__attribute__((target("avx2"))) void filter_chunk_avx2(const std::uint8_t* rows, std::size_t stride,
                                                       const std::int16_t* weights,
                                                       std::uint32_t taps, std::size_t at,
                                                       std::uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sums[4];
  for (__m256i& sum : sums) sum = _mm256_set1_epi32(1 << (weight_bits - 1));
  for (std::uint32_t k = 0; k < taps; k += 2) {
    bool pair = k + 1 < taps;
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + k * stride + at));
    __m256i b =
        pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + (k + 1) * stride + at))
             : zero;
    std::uint32_t high = pair ? static_cast<std::uint16_t>(weights[k + 1]) : 0;
    __m256i both =
        _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(weights[k]) | (high << 16)));
    __m256i low_bytes = _mm256_unpacklo_epi8(a, b);
    __m256i high_bytes = _mm256_unpackhi_epi8(a, b);
    sums[0] =
        _mm256_add_epi32(sums[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(low_bytes, zero), both));
    sums[1] =
        _mm256_add_epi32(sums[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(low_bytes, zero), both));
    sums[2] =
        _mm256_add_epi32(sums[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(high_bytes, zero), both));
    sums[3] =
        _mm256_add_epi32(sums[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(high_bytes, zero), both));
  }
  // Each lane holds bytes 0-3, 4-7, 8-11, 12-15 of its half in sums 0-3; packing in that order
  // puts them back in sequence, clamped to 0..255.
  for (__m256i& sum : sums) sum = _mm256_srai_epi32(sum, weight_bits);
  __m256i first_half = _mm256_packs_epi32(sums[0], sums[1]);
  __m256i second_half = _mm256_packs_epi32(sums[2], sums[3]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                      _mm256_packus_epi16(first_half, second_half));
}
#endif

ChunkFilter best_chunk_filter() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return filter_chunk_avx2;
#endif
  return filter_chunk;
}

void filter_row(ChunkFilter filter, const std::uint8_t* rows, std::size_t stride,
                std::size_t row_bytes, const std::int16_t* weights, std::uint32_t taps,
                std::uint8_t* out) {
  std::size_t whole = row_bytes / chunk_bytes * chunk_bytes;
  for (std::size_t at = 0; at < whole; at += chunk_bytes)
    filter(rows, stride, weights, taps, at, out);
  for (std::size_t at = whole; at < row_bytes; ++at) {
    std::int32_t sum = 1 << (weight_bits - 1);
    for (std::uint32_t k = 0; k < taps; ++k) sum += weights[k] * rows[k * stride + at];
    out[at] = static_cast<std::uint8_t>(std::clamp(sum >> weight_bits, 0, 255));
  }
}

}  // namespace lanczos
}  // namespace tavolux

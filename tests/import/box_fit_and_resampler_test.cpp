#include "import/area_resampler.h"
#include "import/box_fit.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>

namespace tavolux {
namespace {

TEST(FitIntoBox, KeepsProportionsRoundsHalfAwayAndNeverDropsBelowOnePixel) {
  struct Case {
    PixelSize image, box, fitted;
  };
  const Case cases[] = {
      {{3000, 4000}, {640, 640}, {480, 640}},  // upright portrait photo
      {{3000, 4000}, {320, 320}, {240, 320}},
      {{200, 100}, {640, 640}, {640, 320}},  // small images are enlarged
      {{200, 100}, {320, 320}, {320, 160}},
      {{5000, 10}, {640, 640}, {640, 1}},  // 1.28 rounds to 1
      {{10, 5000}, {320, 320}, {1, 320}},
      {{5000, 1}, {640, 640}, {640, 1}},  // 0.128 would round to 0
      {{1, 1}, {320, 320}, {320, 320}},
      {{1000, 5}, {640, 640}, {640, 3}},    // 3.2
      {{1000, 39}, {320, 320}, {320, 12}},  // 12.48
      {{800, 5}, {320, 320}, {320, 2}},     // exactly 2.0
      {{1600, 25}, {320, 320}, {320, 5}},   // exactly 5.0
      {{640, 3}, {320, 320}, {320, 2}},     // 1.5 rounds away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_into_box(c.image, c.box), c.fitted)
        << c.image.width << "x" << c.image.height << " into " << c.box.width;
  }
}

// Resamples one row (or, transposed, one column) of grey values.
std::vector<int> resample_line(const std::vector<std::uint8_t>& line, int output, bool column) {
  int n = static_cast<int>(line.size());
  PixelSize in = column ? PixelSize{1, n} : PixelSize{n, 1};
  PixelSize out = column ? PixelSize{1, output} : PixelSize{output, 1};
  AreaResampler resampler(in, out, 1);
  if (column) {
    for (auto value : line) resampler.add_row(&value);
  } else {
    resampler.add_row(line.data());
  }
  EXPECT_EQ(resampler.output_size(), out);
  std::vector<std::uint8_t> result(static_cast<std::size_t>(output));
  resampler.write(result.data());
  return {result.begin(), result.end()};
}

TEST(AreaResampler, AveragesTheAreaUnderEachOutputPixelAcrossAndDown) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> input;
    int output;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"whole pixels", {10, 20, 30, 50}, 2, {15, 40}},
      // Footprint 1.5: the middle pixel is shared half and half.
      {"fractional footprints", {0, 90, 180}, 2, {30, 150}},
      // Enlarging: footprints of 2/3 pixel; the middle one straddles the border.
      {"enlarging", {0, 90}, 3, {0, 45, 90}},
      {"same size", {7, 8, 9}, 3, {7, 8, 9}},
      {"to one pixel", {0, 255, 255, 0, 0}, 1, {102}},
  };
  for (const auto& c : cases) {
    for (bool column : {false, true}) {
      EXPECT_EQ(resample_line(c.input, c.output, column), c.expected)
          << c.what << (column ? " (down)" : " (across)");
    }
  }
}

TEST(AreaResampler, KeepsBandsApart) {
  // Two RGB pixels averaged into one: each band on its own.
  std::vector<std::uint8_t> row = {255, 0, 10, 0, 255, 30};
  AreaResampler resampler({2, 1}, {1, 1}, 3);
  resampler.add_row(row.data());
  std::vector<std::uint8_t> result(3);
  resampler.write(result.data());
  EXPECT_EQ(result, (std::vector<std::uint8_t>{128, 128, 20}));
}

// Bytes the heap has handed out and not yet taken back.
std::size_t heap_in_use() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

TEST(AreaResampler, TallInputCostsMemoryForTheOutputOnly) {
  // A 26 × 10,000,000 picture of 640 bands, alternately white and black, reduced to 1 × 640: each
  // output row averages one band.
  const PixelSize in{26, 10'000'000}, out{1, 640};
  const int band = in.height / out.height;
  const std::size_t before = heap_in_use();
  auto probe = std::make_unique<std::uint8_t[]>(std::size_t{4} << 20);
  probe[0] = 1;
  if (heap_in_use() - before < (std::size_t{4} << 20)) {
    GTEST_SKIP() << "the heap's use cannot be measured here (a sanitizer's own allocator)";
  }
  probe.reset();

  const std::size_t start = heap_in_use();
  AreaResampler resampler(in, out, 3);
  EXPECT_LT(heap_in_use() - start, std::size_t{64} << 10);

  std::vector<std::uint8_t> white(static_cast<std::size_t>(in.width) * 3, 255);
  std::vector<std::uint8_t> black(white.size(), 0);
  for (int y = 0; y < in.height; ++y)
    resampler.add_row(((y / band) % 2 == 0 ? white : black).data());
  std::vector<std::uint8_t> result(static_cast<std::size_t>(out.height) * 3);
  resampler.write(result.data());
  for (std::size_t row = 0; row < result.size() / 3; ++row) {
    const std::uint8_t expected = row % 2 == 0 ? 255 : 0;
    ASSERT_EQ(result[row * 3], expected) << "row " << row;
    ASSERT_EQ(result[row * 3 + 2], expected) << "row " << row;
  }
}

}  // namespace
}  // namespace tavolux

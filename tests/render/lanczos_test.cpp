/*
 * Checks resample_lanczos3 on small made-up pictures, against libvips within a tolerance and
 * against rules that must hold exactly. The helper whole describes a complete picture as two axes
 * and hands them to resample, which allocates the output, runs the resampler and returns Pixels
 * that the tests can compare.
 */
#include "render/lanczos.h"
#include "base/vips_runtime.h"

#include <gtest/gtest.h>

#include <vips/vips8>

#include "photo/decode_oriented.h"
#include "render_test_support.h"

namespace tavolux {
namespace {

using test::Pixels;
using test::pixels_of;

// The view points into the picture's own bytes, so the picture must outlive it. Rows are packed,
// hence a stride of three bytes per pixel.
RgbView view_of(const Pixels& p) {
  return {p.rgb.data(), std::size_t(p.width) * 3, std::uint32_t(p.width), std::uint32_t(p.height)};
}

Pixels resample(const Pixels& source, ResampleAxis x, ResampleAxis y) {
  Raster out(x.count, y.count);
  resample_lanczos3(view_of(source), x, y, {out.data(), out.stride()});
  return test::to_pixels(out);
}

Pixels whole(const Pixels& source, std::uint32_t width, std::uint32_t height) {
  // Each axis gives the start and size of the source window, the full output size, then the first
  // output pixel wanted and how many.
  return resample(source, {0, double(source.width), width, 0, width},
                  {0, double(source.height), height, 0, height});
}

Pixels textured(int width, int height) {
  Pixels out = test::photo_like(width, height);
  Pixels grain = test::noise(width, height, 7);
  // The sum is at most 127 + 63 = 190, so it fits a byte without wrapping.
  for (std::size_t i = 0; i < out.rgb.size(); ++i)
    out.rgb[i] = std::uint8_t(out.rgb[i] / 2 + grain.rgb[i] / 4);
  return out;
}

TEST(Lanczos3, ReducesLikeLibvips) {
  ensure_vips_started();
  Pixels source = textured(300, 200);
  // libvips reads this memory in place, so source has to stay alive and unchanged while image is
  // in use.
  vips::VImage image = vips::VImage::new_from_memory(source.rgb.data(), source.rgb.size(), 300, 200,
                                                     3, VIPS_FORMAT_UCHAR);
  // Up to 4× the filter alone works, like libvips' reduce; beyond, whole blocks are averaged
  // first, as libvips' resize does with its default gap of 2.
  for (auto [w, h] : {std::pair{97, 61}, std::pair{150, 100}, std::pair{76, 51}}) {
    vips::VImage reduced = image.reduce(
        300.0 / w, 200.0 / h, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    Pixels got = whole(source, w, h);
    Pixels expected = pixels_of(reduced);
    EXPECT_LE(test::max_difference(got, expected), 4) << w << " x " << h;
    EXPECT_LT(test::mean_difference(got, expected), 0.6) << w << " x " << h;
  }
  // The reductions are 10 times across only, 25 times down only, and 15 by 8 times, so each axis
  // is also tried alone.
  for (auto [w, h] : {std::pair{30, 180}, std::pair{300, 8}, std::pair{20, 25}}) {
    // resize takes scales where reduce takes shrink factors: going from 300 to 30 is 0.1 here but
    // would be 10 there.
    vips::VImage resized = image.resize(
        w / 300.0,
        vips::VImage::option()->set("vscale", h / 200.0)->set("kernel", VIPS_KERNEL_LANCZOS3));
    Pixels got = whole(source, w, h);
    Pixels expected = pixels_of(resized);
    EXPECT_LE(test::max_difference(got, expected), 6) << w << " x " << h;
    EXPECT_LT(test::mean_difference(got, expected), 1.0) << w << " x " << h;
  }
}

TEST(Lanczos3, EnlargingByAnOddFactorKeepsTheSourcePixelsAtTheirCentres) {
  Pixels source = textured(40, 30);
  Pixels big = whole(source, 120, 150);  // 3× across, 5× down
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Output pixel 3x + 1 has its centre at (3x + 1.5) / 3 = x + 0.5, the centre of source pixel
      // x. There the Lanczos weights of all other pixels are zero, so the value must come back
      // unchanged.
      ASSERT_EQ(big.at(3 * x + 1, 5 * y + 2), source.at(x, y)) << x << "," << y;
    }
  }
}

TEST(Lanczos3, KeepsAFlatColourFlatAtEveryScaleAndEdge) {
  Pixels flat(37, 23, {200, 13, 90});
  const std::array<ResampleAxis, 6> axes = {{
      {0, 37, 5, 0, 5},
      {0, 37, 111, 0, 111},
      {3.3, 10.2, 64, 0, 64},
      {-2.5, 4, 9, 0, 9},                     // a window reaching before the source
      {30, 40, 3, 0, 3},                      // and past its end
      {0, 37, 4000000000u, 1999999990u, 20},  // a few pixels of a huge enlargement
  }};
  for (const auto& x : axes) {
    for (const auto& y : axes) {
      // The windows were written for a width of 37 and are scaled to the height of 23: the one
      // from 30 with size 40 starts near 18.6 and still runs past the end.
      Pixels out =
          resample(flat, x, {y.start * 23 / 37, y.size * 23 / 37, y.out_size, y.first, y.count});
      // No tolerance: the weights must add up to exactly one, also where the window is cut off by
      // an edge.
      EXPECT_EQ(test::max_difference(out, Pixels(out.width, out.height, {200, 13, 90})), 0)
          << x.out_size << " x " << y.out_size;
    }
  }
}

TEST(Lanczos3, APartOfTheOutputEqualsThatPartOfTheWholeOutput) {
  Pixels source = textured(64, 48);
  for (auto [w, h] : {std::pair{23u, 17u}, std::pair{300u, 250u}}) {
    Pixels all = whole(source, w, h);
    // For 23 x 17 the part starts at 7, 4 and measures 11 x 8. A pixel's value must depend on its
    // place in the whole output, not on where the part begins.
    std::uint32_t fx = w / 3, fy = h / 4, cx = w / 2, cy = h / 2;
    Pixels part = resample(source, {0, 64, w, fx, cx}, {0, 48, h, fy, cy});
    for (std::uint32_t y = 0; y < cy; ++y) {
      for (std::uint32_t x = 0; x < cx; ++x) {
        ASSERT_EQ(part.at(int(x), int(y)), all.at(int(fx + x), int(fy + y)))
            << w << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace tavolux

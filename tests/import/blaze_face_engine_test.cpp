/*
 * Compares the project's own face network with OpenCV running the same embedded model. Each photo
 * is fitted into a box and its sides rounded up to whole cells; the reference then runs once and
 * the engine once per kernel set. Raw scores and boxes must agree within a relative tolerance, and
 * the same anchors must pass the threshold. The engine takes the plain raster and the padded size,
 * while the reference needs floats already scaled and padded by network_input.
 */
#include "import/blaze_face_engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/vips_runtime.h"
#include "import/face_model.h"
#include "opencv_blaze_face.h"
#include "photo/decode_oriented.h"

namespace tavolux {
namespace {

// Rounding up leaves whole multiples alone: a width of 250 gives (250 + 31) / 32 * 32 = 256, and
// 256 stays 256.
constexpr int cell = 32;

// A photo fitted into `box`, as an 8-bit RGB raster.
Raster fitted_photo(const std::string& path, int box) {
  vips::VImage photo =
      to_rgb8(std::get<UprightImage>(decode_oriented(path)).image.thumbnail_image(box));
  Raster rgb(static_cast<std::uint32_t>(photo.width()), static_cast<std::uint32_t>(photo.height()));
  std::size_t bytes = 0;
  // The caller owns the buffer that libvips returns, so it is released with g_free once the pixels
  // are copied.
  auto* pixels = static_cast<std::uint8_t*>(photo.write_to_memory(&bytes));
  std::copy_n(pixels, std::min(bytes, rgb.byte_size()), rgb.data());
  g_free(pixels);
  return rgb;
}

// The network's input for OpenCV: the pixels scaled to -1 … 1, padded to `size` with black.
std::vector<float> network_input(const Raster& rgb, PixelSize size) {
  // Black is 0 / 127.5 - 1 = -1, so prefilling leaves the right and bottom margins black. `size`
  // must be at least as large as the raster, as rows are written at the padded stride.
  std::vector<float> input(static_cast<std::size_t>(size.width) * size.height * 3, -1.0f);
  for (std::uint32_t y = 0; y < rgb.height(); ++y) {
    for (std::uint32_t k = 0; k < rgb.width() * 3; ++k)
      input[y * static_cast<std::size_t>(size.width) * 3 + k] = rgb.row(y)[k] / 127.5f - 1.0f;
  }
  return input;
}

// The largest difference between two outputs, relative to the size of the reference values.
double largest_difference(const std::vector<float>& ours, const std::vector<float>& reference) {
  // Not an ASSERT, which cannot be used in a function returning a value; the loop stops at the
  // shorter vector instead.
  EXPECT_EQ(ours.size(), reference.size());
  double largest = 0;
  for (std::size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
    // The added 1 keeps references near zero from blowing up the ratio: 100.05 against 100 gives
    // 0.05 / 101, about 0.0005.
    largest = std::max(largest, std::abs(static_cast<double>(ours[i]) - reference[i]) /
                                    (1 + std::abs(static_cast<double>(reference[i]))));
  }
  return largest;
}

// The anchors scoring above `threshold` (a logit).
std::vector<std::size_t> above(const std::vector<float>& scores, float threshold) {
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (scores[i] > threshold) indices.push_back(i);
  }
  return indices;
}

TEST(BlazeFaceEngine, GivesOpenCvsOutputsOnRealPhotosWithEitherKernelSet) {
  ensure_vips_started();
  auto weights = read_blaze_face_weights(embedded_face_model());
  ASSERT_TRUE(std::holds_alternative<BlazeFaceWeights>(weights)) << std::get<std::string>(weights);
  auto shared = std::make_shared<const BlazeFaceWeights>(std::get<BlazeFaceWeights>(weights));
  test::OpenCvBlazeFace reference(embedded_face_model());

  struct Case {
    const char* photo;
    int box;
  };
  const Case cases[] = {
      {SHARED_FACES_DIR "/sample1.jpg", 256},
      {SHARED_FACES_DIR "/sample2.jpg", 640},
      {EXTRA_FACES_DIR "/sample4.jpg", 640},
      {EXTRA_FACES_DIR "/sample6.jpg", 320},
  };
  const BlazeKernels* kernel_sets[] = {&blaze_kernels(), &portable_blaze_kernels()};
  for (const Case& c : cases) {
    const Raster rgb = fitted_photo(c.photo, c.box);
    // Padded to whole cells of 32 pixels.
    const PixelSize size{static_cast<int>(rgb.width() + cell - 1) / cell * cell,
                         static_cast<int>(rgb.height() + cell - 1) / cell * cell};
    BlazeFaceOutputs expected = reference.run(network_input(rgb, size).data(), size);
    for (const BlazeKernels* kernels : kernel_sets) {
      SCOPED_TRACE(std::string(c.photo) + " at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height) +
                   (kernels == &portable_blaze_kernels() ? " (portable)" : " (fastest)"));
      BlazeFaceEngine engine(shared, *kernels);
      BlazeFaceOutputs ours;
      engine.run(rgb, size, ours);
      EXPECT_LT(largest_difference(ours.scores16, expected.scores16), 1e-3);
      EXPECT_LT(largest_difference(ours.boxes16, expected.boxes16), 1e-3);
      EXPECT_LT(largest_difference(ours.scores32, expected.scores32), 1e-3);
      EXPECT_LT(largest_difference(ours.boxes32, expected.boxes32), 1e-3);
      // The same anchors pass the detector's threshold (a score of 0.6).
      const float threshold = std::log(0.6f / 0.4f);
      // The threshold is the log odds ln(0.6 / 0.4), about 0.405, so raw scores are compared
      // without applying a sigmoid.
      EXPECT_EQ(above(ours.scores16, threshold), above(expected.scores16, threshold));
      EXPECT_EQ(above(ours.scores32, threshold), above(expected.scores32, threshold));
    }
  }
}

}  // namespace
}  // namespace tavolux

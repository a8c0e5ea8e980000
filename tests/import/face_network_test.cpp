#include "import/face_network.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/vips_runtime.h"
#include "import/face_model.h"
#include "photo/decode_oriented.h"

namespace tavolux {
namespace {

Raster to_raster(const vips::VImage& image) {
  vips::VImage rgb = to_rgb8(image);
  Raster raster(static_cast<std::uint32_t>(rgb.width()), static_cast<std::uint32_t>(rgb.height()));
  std::size_t size = 0;
  void* pixels = rgb.write_to_memory(&size);
  std::copy_n(static_cast<const std::uint8_t*>(pixels), std::min(size, raster.byte_size()),
              raster.data());
  g_free(pixels);
  return raster;
}

double overlap(const DetectedFace& a, const DetectedFace& b) {
  double w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  double h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  double inner = std::max(0.0, w) * std::max(0.0, h);
  return inner / (a.width * a.height + b.width * b.height - inner);
}

// The network runs on images of any size, which it pads to whole cells: a photo placed anywhere
// in a larger black image of any proportions still gives the faces that it gives on its own,
// moved with it.
TEST(FaceNetwork, FindsTheSameFacesWhereverAPhotoLiesInALargerImage) {
  ensure_vips_started();
  auto loaded = FaceNetwork::load(embedded_face_model());
  ASSERT_TRUE(std::holds_alternative<FaceNetwork>(loaded)) << std::get<std::string>(loaded);
  FaceNetwork& network = std::get<FaceNetwork>(loaded);
  vips::VImage photo =
      std::get<UprightImage>(decode_oriented(std::string(SHARED_FACES_DIR) + "/sample1.jpg"))
          .image.thumbnail_image(256);
  std::vector<DetectedFace> alone = network.find(to_raster(photo));
  ASSERT_GE(alone.size(), 3u);

  struct Case {
    int width, height, x, y;
  };
  const Case cases[] = {{256, 480, 0, 200}, {640, 256, 320, 32}, {600, 300, 333, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    vips::VImage canvas = photo.embed(c.x, c.y, c.width, c.height);
    std::vector<DetectedFace> found = network.find(to_raster(canvas));
    std::vector<DetectedFace> moved = alone;
    for (DetectedFace& face : moved) {
      face.left += c.x;
      face.top += c.y;
    }
    // Candidates before merging, several per face; a face near the smallest size found may come
    // and go as the cells move over it, so only the faces found alone are asked for.
    auto near_any = [](const DetectedFace& face, const std::vector<DetectedFace>& others) {
      return std::any_of(others.begin(), others.end(),
                         [&](const DetectedFace& other) { return overlap(face, other) > 0.3; });
    };
    for (const DetectedFace& face : moved)
      EXPECT_TRUE(near_any(face, found)) << "missed " << face.left << "," << face.top;
  }
}

TEST(FaceNetwork, RefusesAModelThatIsNotTheExpectedNetwork) {
  const std::uint8_t not_a_model[] = {1, 2, 3, 4};
  auto loaded = FaceNetwork::load(not_a_model);
  ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
  EXPECT_EQ(std::get<std::string>(loaded).rfind("face model: ", 0), 0u);
}

}  // namespace
}  // namespace tavolux

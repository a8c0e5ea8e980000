#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/vips_runtime.h"
#include "import/load_one.h"
#include "photo/decode_oriented.h"
#include "temp_dir.h"
#include "test_images.h"

namespace tavolux {
namespace {

using vips::VImage;

struct Photo {
  std::string path;
  std::vector<FaceBox> faces;  // the main faces, marked by hand
};

std::vector<Photo> marked_photos(const std::string& dir) {
  std::ifstream file(dir + "/truth.json");
  if (!file) throw std::runtime_error("no truth.json in " + dir);
  Json truth = Json::parse(file);
  std::vector<Photo> photos;
  for (auto& [name, boxes] : truth.items()) {
    if (name.starts_with("_")) continue;
    Photo photo{(std::filesystem::path(dir) / name).string(), {}};
    for (const auto& b : boxes) photo.faces.push_back({b[0], b[1], b[2], b[3]});
    photos.push_back(photo);
  }
  return photos;
}

std::vector<Photo> all_marked_photos() {
  auto photos = marked_photos(SHARED_FACES_DIR);
  auto extra = marked_photos(EXTRA_FACES_DIR);
  photos.insert(photos.end(), extra.begin(), extra.end());
  return photos;
}

double iou(const FaceBox& a, const FaceBox& b) {
  double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  double inner = std::max(0.0, w) * std::max(0.0, h);
  return inner / (a.w * a.h + b.w * b.h - inner);
}

struct Score {
  int faces = 0, found = 0, false_faces = 0;
  std::string misses;
};

// The figures, for comparing detectors across changes.
void print(const char* what, const Score& score) {
  std::printf("  %s: %d of %d faces found, %d false\n", what, score.found, score.faces,
              score.false_faces);
}

void score(const Photo& photo, const std::vector<FaceBox>& detected, Score& total) {
  auto matches = [](const FaceBox& a, const FaceBox& b) { return iou(a, b) >= 0.3; };
  for (const auto& face : photo.faces) {
    ++total.faces;
    bool found = std::any_of(detected.begin(), detected.end(),
                             [&](const FaceBox& d) { return matches(face, d); });
    if (found) {
      ++total.found;
    } else {
      total.misses +=
          " " + photo.path + " @" + std::to_string(face.x) + "," + std::to_string(face.y);
    }
  }
  for (const auto& d : detected) {
    if (std::none_of(photo.faces.begin(), photo.faces.end(),
                     [&](const FaceBox& face) { return matches(face, d); }))
      ++total.false_faces;
  }
}

class FaceQualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_vips_started();
    auto made = make_detector();
    ASSERT_TRUE(std::holds_alternative<FaceDetector>(made)) << std::get<std::string>(made);
    detector.emplace(std::move(std::get<FaceDetector>(made)));
  }

  std::vector<FaceBox> detect(const std::string& path) {
    auto result = load_one(&*detector, path);
    if (auto* error = std::get_if<std::string>(&result)) {
      ADD_FAILURE() << *error;
      return {};
    }
    return std::get<PhotoMeta>(result).faces;
  }

  std::optional<FaceDetector> detector;
};

TEST_F(FaceQualityTest, FindsEveryMainFaceInGroupPhotosWithoutFalseFaces) {
  Score total;
  auto photos = all_marked_photos();
  ASSERT_GE(photos.size(), 6u);
  for (const auto& photo : photos) score(photo, detect(photo.path), total);
  print("group photos", total);
  EXPECT_EQ(total.found, total.faces) << "missed:" << total.misses;
  // At most one false face per ten photos.
  EXPECT_LE(total.false_faces * 10, static_cast<int>(photos.size()));
}

// Real photos without people: animals, food, buildings, landscapes, textures, a rocket.
std::vector<std::string> scene_photos() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(SCENES_DIR)) {
    if (entry.path().extension() == ".jpg") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Before faces seen by one pass alone had to score high, these 33 scenes showed 8 false faces (a
// baboon's eye, a rocket's tip, the faces of a cat and a dog, a squirrel, an apple, a sweet, a
// corner of a book); since, 1 (the rocket's tip, under 40 pixels, where only the small-face pass
// looks); since faces that small must also be found again enlarged, 0. The group photos kept all
// 22 faces throughout, and the small faces 44 of 44 and 28 of 31.
TEST_F(FaceQualityTest, SeesAtMostOneFaceInTwentyScenesWithoutPeople) {
  auto scenes = scene_photos();
  ASSERT_GE(scenes.size(), 20u);
  int false_faces = 0;
  std::string where;
  for (const auto& path : scenes) {
    auto faces = detect(path);
    false_faces += static_cast<int>(faces.size());
    for (const auto& face : faces) {
      where += " " + std::filesystem::path(path).filename().string() + " @" +
               std::to_string(face.x) + "," + std::to_string(face.y) + " " +
               std::to_string(face.w) + "×" + std::to_string(face.h);
    }
  }
  std::printf("  scenes without people: %d false faces in %zu photos\n", false_faces,
              scenes.size());
  EXPECT_LE(false_faces * 20, static_cast<int>(scenes.size())) << "seen:" << where;
}

// The tip of a rocket, with a dark logo over a painted mark, is about 20 pixels across: only the
// small-face pass sees it, as a face with plausible eyes, nose and mouth scoring like a real one.
TEST_F(FaceQualityTest, SeesNoFaceOnARocketsPaintedTip) {
  std::vector<FaceBox> faces = detect(std::string(SCENES_DIR) + "/rocket.jpg");
  EXPECT_TRUE(faces.empty()) << faces.size() << " faces, the first at " << faces.front().x << ","
                             << faces.front().y;
}

TEST_F(FaceQualityTest, FindsTheFacesOfAPhotoStoredSideways) {
  // Stored turned a quarter to the left with an orientation tag that turns it back, as cameras
  // held upright do: faces are searched on the upright image.
  Photo photo = all_marked_photos().front();
  test::TempDir dir;
  std::string sideways = dir.file("sideways.jpg");
  test::save_jpeg_with_orientation(
      std::get<UprightImage>(decode_oriented(photo.path)).image.rot270(), 6, sideways);
  Score total;
  score({sideways, photo.faces}, detect(sideways), total);
  EXPECT_EQ(total.found, total.faces) << "missed:" << total.misses;
  EXPECT_EQ(total.false_faces, 0);
}

// The same faces made small: the photos (and their mirror images) side by side, `across` to a
// row, reduced so that each is 640 × 427 and the faces are 1/across of their size.
Photo mosaic(const std::vector<Photo>& photos, const std::vector<int>& tiles, int across,
             const std::string& path) {
  constexpr int tile_width = 640, tile_height = 427;
  std::vector<VImage> images;
  Photo result{path, {}};
  int rows = (static_cast<int>(tiles.size()) + across - 1) / across;
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    const Photo& photo = photos[tiles[k] % photos.size()];
    bool mirrored = tiles[k] >= static_cast<int>(photos.size());
    VImage image = std::get<UprightImage>(decode_oriented(photo.path)).image;
    double scale = static_cast<double>(tile_width) / image.width();
    image = image.resize(scale);
    if (mirrored) image = image.fliphor();
    double kept = static_cast<double>(tile_height) / image.height();  // share of the height kept
    images.push_back(image.extract_area(0, 0, tile_width, tile_height));
    int column = static_cast<int>(k) % across, row = static_cast<int>(k) / across;
    for (FaceBox face : photo.faces) {
      if (face.y + face.h > kept) continue;
      if (mirrored) face.x = 1 - face.x - face.w;
      result.faces.push_back({(column + face.x) / across,
                              (row + face.y / static_cast<float>(kept)) / rows, face.w / across,
                              face.h / static_cast<float>(kept) / rows});
    }
  }
  VImage::arrayjoin(images, VImage::option()->set("across", across)).jpegsave(path.c_str());
  return result;
}

TEST_F(FaceQualityTest, FindsSmallFacesDownToAbout24Pixels) {
  auto photos = all_marked_photos();
  test::TempDir dir;
  // Two across: faces of about 26 to 54 pixels in the detection image; all must be found.
  Score two;
  for (int m = 0; m < 3; ++m) {
    std::vector<int> tiles = {4 * m, 4 * m + 1, 4 * m + 2, 4 * m + 3};
    Photo photo = mosaic(photos, tiles, 2, dir.file("two" + std::to_string(m) + ".jpg"));
    score(photo, detect(photo.path), two);
  }
  print("two across", two);
  EXPECT_EQ(two.found, two.faces) << "missed:" << two.misses;
  EXPECT_EQ(two.false_faces, 0);

  // Three across: 17 to 27 pixels, at and below the smallest size aimed at; most are found.
  Score three;
  Photo photo = mosaic(photos, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, dir.file("three.jpg"));
  score(photo, detect(photo.path), three);
  print("three across", three);
  EXPECT_GE(three.found * 10, three.faces * 8) << "missed:" << three.misses;
  EXPECT_EQ(three.false_faces, 0);
}

}  // namespace
}  // namespace tavolux

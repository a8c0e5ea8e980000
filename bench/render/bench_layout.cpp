/*
 * Provides the input of the page benchmarks: photo files on disk and a page layout that shows
 * them. Photos are synthesised with libvips on first use and found again on later runs, while the
 * layout is computed afresh from a fixed random seed. Equal arguments thus give the same page in
 * each process, which lets separately measured runs be compared.
 */
#include "bench_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include <vips/vips8>

#include "base/vips_runtime.h"
#include "photo/decode_oriented.h"

namespace tavolux::bench {
namespace {

using vips::VImage;

// A photo is known by its index alone and an existing file is kept whatever its size, so a folder
// should serve one width and height only.
std::vector<std::string> make_photos(const std::string& folder, int count, int width, int height) {
  ensure_vips_started();
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    std::string path = folder + "/photo-" + std::to_string(i) + ".jpg";
    paths.push_back(path);
    if (std::filesystem::exists(path)) continue;
    std::fprintf(stderr, "making %s\n", path.c_str());
    // Soft blobs of colour with fine grain, which compresses about like a camera's photo.
    auto channel = [&](int seed) {
      // Noise made at an eighth of the size, blurred and enlarged again gives the large soft
      // shapes. The division drops any remainder, so width and height should be multiples of 8:
      // 3000 gives 375 and back 3000, but 3001 would also give 3000, too small for the
      // extract_area below.
      VImage blobs = VImage::gaussnoise(
                         width / 8, height / 8,
                         VImage::option()->set("mean", 128)->set("sigma", 60)->set("seed", seed))
                         .gaussblur(6)
                         .resize(8, VImage::option()->set("kernel", VIPS_KERNEL_LINEAR));
      VImage grain = VImage::gaussnoise(
          width, height, VImage::option()->set("mean", 0)->set("sigma", 10)->set("seed", seed + 7));
      return (blobs.extract_area(0, 0, width, height) + grain);
    };
    // Three consecutive seeds per photo, 0 to 2 for the first and 3 to 5 for the second, keep the
    // blobs of all channels different. The cast clips sums outside 0 to 255.
    VImage photo = channel(i * 3)
                       .bandjoin({channel(i * 3 + 1), channel(i * 3 + 2)})
                       .cast(VIPS_FORMAT_UCHAR)
                       .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    photo.jpegsave(path.c_str(), VImage::option()->set("Q", 92));
  }
  return paths;
}

struct Box {
  double x, y, w, h;
};

}  // namespace

std::vector<std::string> photos_for_cells(const std::string& folder, int distinct, int width,
                                          int height, int cells) {
  std::vector<std::string> photos = make_photos(folder, distinct, width, height);
  std::vector<std::string> files;
  for (int i = 0; i < cells; ++i) {
    std::string path = folder + "/cell-" + std::to_string(i) + ".jpg";
    if (!std::filesystem::exists(path)) {
      // Links repeat the photos in turn: with 16 of them, cell 17 is photo 1. `distinct` must be
      // at least 1.
      std::filesystem::create_hard_link(photos[i % photos.size()], path);
    }
    files.push_back(path);
  }
  return files;
}

ExportSpec mosaic(std::uint32_t width, std::uint32_t height, int cells,
                  const std::vector<std::string>& photos, int photo_width, int photo_height) {
  // One generator serves the cuts first and then zoom and position cell by cell, so an added or
  // reordered draw changes everything after it and makes figures incomparable with earlier ones.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  double margin = width * 0.02, spacing = width * 0.003;
  std::vector<Box> boxes = {{margin, margin, width - 2 * margin, height - 2 * margin}};
  // Each turn replaces the box of largest area by two that fill it exactly, so the count grows by
  // one and the boxes keep tiling the area inside the margin.
  while (int(boxes.size()) < cells) {
    auto largest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return a.w * a.h < b.w * b.h;
    });
    // A copy, because the original is overwritten next and push_back may move the vector's
    // storage.
    Box box = *largest;
    double cut = 0.35 + 0.3 * unit(random);
    // Cuts across the longer side to avoid slivers: 1000 × 600 at a cut of 0.4 becomes 400 × 600
    // and 600 × 600.
    if (box.w > box.h) {
      *largest = {box.x, box.y, box.w * cut, box.h};
      boxes.push_back({box.x + box.w * cut, box.y, box.w * (1 - cut), box.h});
    } else {
      *largest = {box.x, box.y, box.w, box.h * cut};
      boxes.push_back({box.x, box.y + box.h * cut, box.w, box.h * (1 - cut)});
    }
  }
  ExportSpec spec;
  spec.width = width;
  spec.height = height;
  spec.background = "#f4f1ea";
  spec.dpi = 300;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    ExportCell cell;
    cell.path = photos[i % photos.size()];
    cell.rot = i % 10 == 9 ? 90 : 0;
    // The photo's size after turning, which the source rectangle below is measured in: 4000 × 3000
    // becomes 3000 × 4000.
    double pw = cell.rot ? photo_height : photo_width, ph = cell.rot ? photo_width : photo_height;
    cell.dx = b.x + spacing;
    cell.dy = b.y + spacing;
    cell.dw = b.w - 2 * spacing;
    cell.dh = b.h - 2 * spacing;
    // Cover framing with a little zoom, placed off-centre.
    double aspect = cell.dw / cell.dh;
    // The largest part of the photo with the cell's shape. A square cell on a 4000 × 3000 photo
    // takes 3000 × 3000, and a zoom of 1.2 narrows that to 2500 × 2500.
    double sw = aspect > pw / ph ? pw : ph * aspect;
    double zoom = 1 + 0.3 * unit(random);
    sw /= zoom;
    double sh = sw / aspect;
    cell.sw = sw;
    cell.sh = sh;
    // Scaling by the space left over keeps the part inside the photo.
    cell.sx = (pw - sw) * unit(random);
    cell.sy = (ph - sh) * unit(random);
    spec.cells.push_back(cell);
  }
  return spec;
}

}  // namespace tavolux::bench

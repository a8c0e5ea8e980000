#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "base/vips_runtime.h"
#include "commands/arguments.h"
#include "file_bytes.h"
#include "import/load_images.h"
#include "photo/file_stamp.h"
#include "photo/working_copies.h"
#include "render/compose.h"
#include "render/export_spec.h"
#include "render_test_support.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

namespace fs = std::filesystem;
using test::Pixels;

// The real photos, 1920 pixels wide: the import keeps copies of 960 × 640 or so.
constexpr int photo_width = 1920;

struct Page {
  Pixels canvas;
  std::vector<std::string> errors;
};

Page composed(const Json& page, WorkingCopies* copies) {
  Json args = {{"spec", page}};
  ExportSpec spec = read_export_spec(Arguments("test", Json::parse(args.dump())), "spec");
  auto result = compose(spec, nullptr, max_overlap_bytes, copies);
  auto& composition = std::get<Composition>(result);
  return {test::to_pixels(composition.canvas), composition.cell_errors};
}

double psnr(const Pixels& a, const Pixels& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    double d = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
    squares += d * d;
  }
  if (squares == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.rgb.size()) / squares);
}

// A cell showing the middle of `photo`, `zoom` times enlarged, in the destination rectangle.
Json framed(const std::string& photo, double photo_w, double photo_h, double dx, double dy,
            double dw, double dh, int rot, double zoom) {
  if (rot % 180 == 90) std::swap(photo_w, photo_h);
  double aspect = dw / dh;
  double sw = (aspect > photo_w / photo_h ? photo_w : photo_h * aspect) / zoom;
  double sh = sw / aspect;
  Json cell = test::cell(photo, sw, sh, dx, dy, dw, dh);
  cell["sx"] = (photo_w - sw) / 2;
  cell["sy"] = (photo_h - sh) / 2;
  cell["rot"] = rot;
  return cell;
}

class CopyExport : public ::testing::Test {
 protected:
  void SetUp() override { ensure_vips_started(); }

  // `count` photos of the user's, copies of the three fixture photos in turn, imported into
  // `copies`.
  std::vector<std::string> import(WorkingCopies& copies, int count = 1) {
    std::vector<std::string> paths;
    const char* names[] = {"sample1.jpg", "sample2.jpg", "sample3.jpg"};
    for (int i = 0; i < count; ++i) {
      paths.push_back(dir.file("photo" + std::to_string(i) + ".jpg"));
      fs::copy_file(std::string(SHARED_FACES_DIR) + "/" + names[i % 3], paths.back(),
                    fs::copy_options::overwrite_existing);
    }
    test::RecordingEvents events;
    LoadOutcome outcome = load_images(
        paths, events, [] { return std::variant<FaceDetector, std::string>("no faces"); }, &copies);
    EXPECT_TRUE(outcome.errors.empty());
    copies.wait_for_writes();
    return paths;
  }

  // Makes the photo undecodable without changing its size or modification time, so that only
  // its copy can still show it.
  static void scramble_keeping_stamp(const std::string& path) {
    FileStamp stamp = *stamp_of(path);
    test::write_bytes(path, std::string(stamp.size, 'x'));
    timespec times[2] = {{0, UTIME_OMIT},
                         {static_cast<time_t>(stamp.modified_ns / 1'000'000'000),
                          static_cast<long>(stamp.modified_ns % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  test::TempDir dir;
};

// Cells of many sizes and every turn, each showing a photo of its own as a mosaic does: the small
// ones come from copies that have more pixels than the reduced decode of the file would, the
// largest from the files themselves.
constexpr int mosaic_cells = 15;
Json mosaic(const std::vector<std::string>& photos) {
  Json cells = Json::array();
  const int sizes[] = {90, 150, 240, 420, 700};
  int x = 0, y = 0, row_height = 0, n = 0;
  for (int round = 0; round < 3; ++round) {
    for (int side : sizes) {
      int w = side, h = side * 3 / 4 + (n % 3) * 10;
      if (x + w > 1600) {
        x = 0;
        y += row_height + 4;
        row_height = 0;
      }
      std::size_t p = static_cast<std::size_t>(n);
      cells.push_back(framed(photos[p], photo_width,
                             p % 3 == 0   ? 1280
                             : p % 3 == 1 ? 1367
                                          : 1350,
                             x, y, w, h, (n % 4) * 90, 1 + 0.15 * (n % 3)));
      x += w + 4;
      row_height = std::max(row_height, h);
      ++n;
    }
  }
  return test::page(1600, static_cast<std::uint32_t>(y + row_height), cells, "#f4f1ea");
}

TEST_F(CopyExport, PagesFromWorkingCopiesLookAsPagesFromTheFiles) {
  struct Case {
    const char* name;
    std::size_t memory_bytes;  // 0: read back from the folder, small copies too
    bool folder_writable;
  };
  test::write_bytes(dir.file("not a folder"), "");
  const Case cases[] = {
      {"copies in memory", max_copy_memory_bytes, true},
      {"copies read from the cache folder", 0, true},
      {"cache folder that cannot be written", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = c.folder_writable ? dir / ("cache-" + std::to_string(c.memory_bytes))
                                        : dir / "not a folder" / "cache";
    // Without memory for copies of either size, they can only come from the folder.
    WorkingCopies copies(folder, c.memory_bytes, max_copy_disk_bytes,
                         c.memory_bytes ? max_small_copy_memory_bytes : 0);
    Json page = mosaic(import(copies, mosaic_cells));
    Page from_files = composed(page, nullptr);
    Page from_copies = composed(page, &copies);
    EXPECT_TRUE(from_files.errors.empty());
    EXPECT_TRUE(from_copies.errors.empty());
    double quality = psnr(from_copies.canvas, from_files.canvas);
    EXPECT_GE(quality, 40);
    // Identical pages would mean that the files were read again.
    EXPECT_EQ(std::isinf(quality), !c.folder_writable);
  }
}

TEST_F(CopyExport, ACellIsDrawnFromTheCopyOnlyWhenTheCopyHasPixelsEnough) {
  // Showing the whole photo, whose copy is 960 pixels wide, at these widths:
  struct Case {
    double width;
    bool from_copy;
  };
  const Case cases[] = {{300, true}, {960, true}, {961, false}, {1600, false}};
  for (std::size_t memory_bytes : {max_copy_memory_bytes, std::size_t{0}}) {
    SCOPED_TRACE(memory_bytes ? "copy in memory" : "copy on disk");
    WorkingCopies copies(dir / "cache", memory_bytes, max_copy_disk_bytes);
    std::string photo = import(copies).front();
    scramble_keeping_stamp(photo);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.width);
      Json page = test::page(1600, 1100,
                             Json::array({test::cell(photo, photo_width, 1280, 0, 0, c.width,
                                                     c.width * 1280 / photo_width)}));
      Page drawn = composed(page, &copies);
      EXPECT_EQ(drawn.errors.empty(), c.from_copy);
      if (c.from_copy) EXPECT_NE(drawn.canvas.at(10, 10), (test::Rgb{255, 255, 255}));
      EXPECT_FALSE(composed(page, nullptr).errors.empty()) << "without copies the file is read";
    }
  }
}

// A page of small cells is drawn from the photos' small copies, larger cells from their larger
// copies, and cells larger still from the files: here the copies are painted in colours of their
// own and the file is no image, so the page shows which one served.
TEST_F(CopyExport, EachCellIsDrawnFromTheSmallestCopyWithPixelsEnough) {
  std::string photo = dir.file("photo.jpg");
  test::write_bytes(photo, "not an image");
  auto plain = [](std::uint32_t width, std::uint32_t height, std::uint8_t red, std::uint8_t green) {
    auto pixels = std::make_shared<Raster>(width, height);
    for (std::size_t i = 0; i < pixels->byte_size(); i += 3) {
      pixels->data()[i] = red;
      pixels->data()[i + 1] = green;
      pixels->data()[i + 2] = 0;
    }
    return WorkingCopy{std::move(pixels), 4000, 3000};
  };
  WorkingCopies copies(std::nullopt, max_copy_memory_bytes, 0);
  copies.keep(photo, *stamp_of(photo), plain(1000, 750, 0, 255), plain(256, 192, 255, 0));
  struct Case {
    double width;  // showing the whole photo
    std::optional<test::Rgb> colour;
  };
  const Case cases[] = {{130, test::Rgb{255, 0, 0}},
                        {256, test::Rgb{255, 0, 0}},
                        {400, test::Rgb{0, 255, 0}},
                        {1000, test::Rgb{0, 255, 0}},
                        {1200, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Json page = test::page(
        1600, 1200, Json::array({test::cell(photo, 4000, 3000, 0, 0, c.width, c.width * 3 / 4)}));
    Page drawn = composed(page, &copies);
    EXPECT_EQ(drawn.errors.empty(), c.colour.has_value());
    if (c.colour) EXPECT_EQ(drawn.canvas.at(20, 20), *c.colour);
  }
}

}  // namespace
}  // namespace tavolux

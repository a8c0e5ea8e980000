#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <functional>
#include <string>

#include "base/address_sanitizer.h"
#include "base/vips_runtime.h"
#include "photo/decode_oriented.h"
#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using vips::VImage;

constexpr std::size_t mebibyte = std::size_t{1} << 20;

// Every pixel (65535, 0, 32896) with full alpha, in 16 bits per sample.
VImage deep_rgba(int width, int height) {
  return VImage::black(width, height)
      .cast(VIPS_FORMAT_USHORT)
      .new_from_image({65535, 0, 32896, 65535})
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

VImage plain(int width, int height) {
  return VImage::black(width, height).new_from_image({10, 20, 30}).cast(VIPS_FORMAT_UCHAR);
}

struct BudgetCase {
  std::string name;
  std::function<void(const std::string& path)> save;
  double max_shrink;
  std::size_t max_bytes;
  std::string refusal;  // the message's end, or empty when the photo decodes
};

// The budget counts the 8-bit copy we keep and, for decoders that hold the whole picture
// (interlaced PNG, WebP…), what they hold, at the size the decoder reduces to.
TEST(DecodeBudget, CountsTheKeptCopyAndWhatTheDecoderHolds) {
  ensure_vips_started();
  test::TempDir dir;
  const BudgetCase cases[] = {
      // 400 × 400 × 3 bytes kept; the rows are converted as they are decoded.
      {"deep.png", [](const auto& p) { deep_rgba(400, 400).pngsave(p.c_str()); }, 1, mebibyte, ""},
      // The decoder also holds the whole picture, 8 bytes a pixel.
      {"deep-interlaced.png",
       [](const auto& p) {
         deep_rgba(400, 400).pngsave(p.c_str(), VImage::option()->set("interlace", true));
       },
       1, mebibyte, "decoding it would take 2 MiB, more than the 1 MiB allowed for one photo"},
      {"large.jpg", [](const auto& p) { plain(1000, 800).jpegsave(p.c_str()); }, 1, 2 * mebibyte,
       "decoding it would take 3 MiB, more than the 2 MiB allowed for one photo"},
      // Reduced while loading: a quarter of the pixels.
      {"large.jpg", [](const auto& p) { plain(1000, 800).jpegsave(p.c_str()); }, 2, 2 * mebibyte,
       ""},
      {"photo.webp", [](const auto& p) { plain(400, 400).webpsave(p.c_str()); }, 1, mebibyte,
       "decoding it would take 2 MiB, more than the 1 MiB allowed for one photo"},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name + " reduced up to " + std::to_string(c.max_shrink));
    std::string path = dir.file(c.name);
    c.save(path);
    auto decoded = decode_upright_rgb8(path, c.max_shrink, c.max_bytes);
    if (!c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
      EXPECT_EQ(std::get<std::string>(decoded), "decode " + path + ": " + c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<UprightRgb8>(decoded)) << std::get<std::string>(decoded);
    const Raster& pixels = std::get<UprightRgb8>(decoded).pixels;
    EXPECT_LE(pixels.byte_size(), c.max_bytes);
    if (c.name == "deep.png") {
      EXPECT_EQ(test::to_pixels(pixels).at(123, 321), (test::Rgb{255, 0, 128}));
    }
  }
}

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 16-bit RGBA photo takes 8 bytes a pixel as stored and 3 as 8-bit RGB: decoding it must never
// hold the stored form whole.
TEST(DecodeBudget, ADeepPhotoIsNeverHeldWholeInItsStoredForm) {
  if (TAVOLUX_ADDRESS_SANITIZER) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident, so the peak says nothing here";
  }
  ensure_vips_started();
  test::TempDir dir;
  constexpr int side = 4096;
  std::string path = dir.file("deep.png");
  deep_rgba(side, side).pngsave(path.c_str(), VImage::option()->set("compression", 1));
  long before = peak_resident_kib();
  auto decoded = decode_upright_rgb8(path);
  long growth_kib = peak_resident_kib() - before;
  ASSERT_TRUE(std::holds_alternative<UprightRgb8>(decoded)) << std::get<std::string>(decoded);
  constexpr long kept_kib = long{side} * side * 3 / 1024;
  constexpr long stored_kib = long{side} * side * 8 / 1024;
  EXPECT_LT(growth_kib, kept_kib + stored_kib / 4)
      << "kept " << kept_kib << " KiB, stored form " << stored_kib << " KiB";
}

}  // namespace
}  // namespace tavolux

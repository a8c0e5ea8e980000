#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavolux {

// Frees what allocate_pixels gave: a mapping of `mapped` bytes, or an array when that is 0.
struct PixelRelease {
  std::size_t mapped = 0;
  void operator()(std::uint8_t* pixels) const;
};

using PixelStorage = std::unique_ptr<std::uint8_t[], PixelRelease>;

// Uninitialised storage for `bytes` bytes of pixels. Large blocks are mapped on huge-page
// boundaries and marked for huge pages: a page-sized canvas is then touched for the first time
// hundreds of times faster than in ordinary pages, which dominates composing a big page.
PixelStorage allocate_pixels(std::size_t bytes);

// An 8-bit RGB picture: rows top to bottom, 3 bytes per pixel, no padding.
// The pixels start uninitialised; every user fills them.
class Raster {
 public:
  Raster() = default;
  Raster(std::uint32_t width, std::uint32_t height)
      : width_(width), height_(height), pixels_(allocate_pixels(byte_size())) {}

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::size_t stride() const { return std::size_t{width_} * 3; }
  std::size_t byte_size() const { return stride() * height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  std::uint8_t* data() { return pixels_.get(); }
  const std::uint8_t* data() const { return pixels_.get(); }
  std::uint8_t* row(std::uint32_t y) { return data() + y * stride(); }
  const std::uint8_t* row(std::uint32_t y) const { return data() + y * stride(); }

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  PixelStorage pixels_;
};

}  // namespace tavolux

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavolux {

// An 8-bit RGB picture: rows top to bottom, 3 bytes per pixel, no padding.
// The pixels start uninitialised; every user fills them.
class Raster {
 public:
  Raster() = default;
  Raster(std::uint32_t width, std::uint32_t height)
      : width_(width),
        height_(height),
        pixels_(std::make_unique_for_overwrite<std::uint8_t[]>(byte_size())) {}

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
  std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace tavolux

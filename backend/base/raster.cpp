#include "base/raster.h"

#include "base/address_sanitizer.h"

#include <sys/mman.h>

#include <new>

namespace tavolux {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t value, std::size_t step) {
  return (value + step - 1) / step * step;
}

// The address sanitizer checks heap arrays but not mappings, so its builds keep to the heap.
constexpr bool map_large_blocks = TAVOLUX_ADDRESS_SANITIZER == 0;

}  // namespace

void PixelRelease::operator()(std::uint8_t* pixels) const {
  if (mapped != 0) {
    munmap(pixels, mapped);
  } else {
    delete[] pixels;
  }
}

PixelStorage allocate_pixels(std::size_t bytes) {
  if (!map_large_blocks || bytes < huge_page) {
    return PixelStorage(new std::uint8_t[bytes], PixelRelease{});
  }
  std::size_t length = round_up(bytes, huge_page);
  std::size_t reserved = length + huge_page;  // room to slide to a huge-page boundary
  void* base = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  auto* first = static_cast<std::uint8_t*>(base);
  auto address = reinterpret_cast<std::uintptr_t>(first);
  std::size_t head = round_up(address, huge_page) - address;
  std::uint8_t* aligned = first + head;
  if (head != 0) munmap(first, head);
  if (reserved - head > length) munmap(aligned + length, reserved - head - length);
  // Only a hint: where huge pages are off, ordinary pages serve just the same.
  madvise(aligned, length, MADV_HUGEPAGE);
  return PixelStorage(aligned, PixelRelease{length});
}

}  // namespace tavolux

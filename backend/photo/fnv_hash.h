#pragma once

#include <cstddef>
#include <cstdint>

namespace tavolux {

// FNV-1a, 64 bits: the same value for the same bytes in every run and every build.
inline std::uint64_t fnv1a(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace tavolux

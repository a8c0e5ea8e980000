#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tavolux {

// Protocol Buffers' wire format, read field by field from bytes that come from a file: every read
// is checked against the end, and damage throws ProtobufDamaged.
struct ProtobufDamaged : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class WireType : std::uint8_t { varint = 0, fixed64 = 1, length_delimited = 2, fixed32 = 5 };

struct WireField {
  std::uint32_t number = 0;
  WireType type = WireType::varint;
  // The value of a varint field.
  std::uint64_t number_value = 0;
  // The bytes of the other types: 8 or 4 for the fixed ones, the payload of a length-delimited one.
  std::span<const std::uint8_t> bytes;
};

class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] bool done() const { return at_ == bytes_.size(); }
  WireField next();
  std::uint64_t varint();

 private:
  std::span<const std::uint8_t> take(std::uint64_t count);

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The payload of a length-delimited field, which must have that type.
std::span<const std::uint8_t> payload(const WireField& field);
std::string_view text(const WireField& field);

// A little-endian 32-bit float at the start of `bytes`, which holds at least 4.
float little_endian_float(std::span<const std::uint8_t> bytes);

}  // namespace tavolux

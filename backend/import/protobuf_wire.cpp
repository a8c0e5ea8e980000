/*
 * Walks a protobuf message field by field over borrowed bytes, copying nothing: the spans and
 * views handed out stay valid only as long as the caller's buffer. next reads a tag and then has
 * varint or take consume the value, which leaves at_ at the start of the following field. At the
 * end next throws, so a loop tests done first.
 */
#include "import/protobuf_wire.h"

#include <bit>
#include <string>

namespace tavolux {

std::span<const std::uint8_t> WireReader::take(std::uint64_t count) {
  // at_ never passes the size, so this subtraction cannot wrap, while at_ + count could for a huge
  // count.
  if (count > bytes_.size() - at_) throw ProtobufDamaged("a field runs past the end");
  auto taken = bytes_.subspan(at_, static_cast<std::size_t>(count));
  at_ += taken.size();
  return taken;
}

// Each byte adds seven bits, lowest first, and a clear top bit ends the number: 0xac 0x02 gives 44
// + (2 << 7) = 300.
std::uint64_t WireReader::varint() {
  constexpr int longest = 10;
  std::uint64_t value = 0;
  for (int i = 0; i < longest; ++i) {
    if (at_ == bytes_.size()) throw ProtobufDamaged("a number runs past the end");
    const std::uint8_t byte = bytes_[at_++];
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) return value;
  }
  throw ProtobufDamaged("a number is longer than 10 bytes");
}

WireField WireReader::next() {
  const std::uint64_t tag = varint();
  WireField field;
  // The low three bits of the tag are the wire type: 0x12 is field 2 of type 2.
  const std::uint64_t number = tag >> 3;
  if (number == 0 || number > 0x1fffffff) {
    throw ProtobufDamaged("a field has the number " + std::to_string(number));
  }
  field.number = static_cast<std::uint32_t>(number);
  switch (tag & 7) {
    case 0:
      field.type = WireType::varint;
      field.number_value = varint();
      break;
    case 1:
      field.type = WireType::fixed64;
      field.bytes = take(8);
      break;
    case 2:
      field.type = WireType::length_delimited;
      field.bytes = take(varint());
      break;
    case 5:
      field.type = WireType::fixed32;
      field.bytes = take(4);
      break;
    default:
      throw ProtobufDamaged("a field has the wire type " + std::to_string(tag & 7));
  }
  return field;
}

std::span<const std::uint8_t> payload(const WireField& field) {
  if (field.type != WireType::length_delimited) {
    throw ProtobufDamaged("field " + std::to_string(field.number) + " has another wire type");
  }
  return field.bytes;
}

std::string_view text(const WireField& field) {
  auto bytes = payload(field);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

float little_endian_float(std::span<const std::uint8_t> bytes) {
  // Shifting keeps the result independent of the machine's byte order: 00 00 80 3f gives
  // 0x3f800000, which is 1.0.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return std::bit_cast<float>(bits);
}

}  // namespace tavolux

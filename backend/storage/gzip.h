#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_sink.h"

namespace tavolux {

// Writes one gzip member (zlib's gzip mode at level 6: a header without name or time, marked as
// from an unknown system, then the deflate data and the CRC-32 and length trailer) in two steps, so
// that a caller can tell a failure while compressing from one while finishing. Each step returns
// the sink's or the compressor's failure, or "".
class GzipWriter {
 public:
  explicit GzipWriter(ByteSink& sink);
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  // The header and every piece of deflate data that is ready before the end of the stream.
  [[nodiscard]] std::string compress(std::string_view text);
  // The remaining deflate data and the trailer.
  [[nodiscard]] std::string finish();

 private:
  [[nodiscard]] std::string drain(int flush);

  ByteSink& sink_;
  z_stream stream_{};
  // zlib reads the header when it writes it, so it lives as long as the stream.
  gz_header header_{};
  bool ready_ = false;
  std::vector<std::uint8_t> buffer_;
};

// Inflates the first gzip member of `bytes` into `text`, checking its CRC and length, and stops
// as soon as the text would exceed `max_size` bytes. Returns the decompressor's description of a
// failure, or "".
[[nodiscard]] std::string gunzip_first_member(std::string_view bytes, std::string& text,
                                              std::size_t max_size);

}  // namespace tavolux

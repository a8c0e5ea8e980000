/*
 * Encodes a raster as lossless WebP and streams it to a sink, adding the resolution as EXIF on the
 * way. libwebp hands its output in pieces to write_bytes, which passes them to ExtendedFile; that
 * holds back the first 12 bytes, sends them rewritten and lets the rest through unchanged. The
 * EXIF chunk goes out last, so finish must follow a successful WebPEncode. A sink failure travels
 * back through Output, because the callback can only return an int.
 */
#include "render/webp_encoder.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstdint>

#include "render/exif_resolution.h"

namespace tavolux {
namespace {

// The lossless preset trades size for speed from 0 (fastest) to 9.
constexpr int lossless_effort = 0;

// Least significant byte first, as RIFF stores its numbers: 300 in 3 bytes becomes 2C 01 00.
void put_le(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes chunk(const char (&type)[5], const Bytes& payload) {
  Bytes out(type, type + 4);
  // The size field leaves out the padding byte: a payload of 5 bytes states 5 but makes a chunk of
  // 8 + 5 + 1 = 14 bytes.
  put_le(out, static_cast<std::uint32_t>(payload.size()), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() % 2 != 0) out.push_back(0);  // chunks start at even offsets
  return out;
}

// The encoder writes the simple file format (RIFF header, VP8L chunk), which holds no metadata.
// This turns it into the extended format on its way to the sink: the RIFF size grows by the
// chunks added, a VP8X chunk announcing EXIF follows the header, and the EXIF chunk comes last.
class ExtendedFile {
 public:
  // Both chunks are built before any output, because the RIFF size near the start of the file must
  // already count them. The picture must have its dimensions by now.
  ExtendedFile(ByteSink& sink, const WebPPicture& picture, const Bytes& exif)
      : sink_(sink), exif_chunk_(chunk("EXIF", exif)) {
    constexpr std::uint8_t exif_flag = 0x08;
    // One flag byte and three reserved bytes, then two 3-byte dimensions: a payload of 10 bytes
    // and a chunk of 18.
    Bytes features = {exif_flag, 0, 0, 0};
    // The format stores each dimension less one, so a width of 1920 is written as 1919, or 7F 07
    // 00.
    put_le(features, static_cast<std::uint32_t>(picture.width - 1), 3);
    put_le(features, static_cast<std::uint32_t>(picture.height - 1), 3);
    vp8x_chunk_ = chunk("VP8X", features);
  }

  std::string write(std::span<const std::uint8_t> bytes) {
    // Pieces may be cut anywhere, so the header is gathered across calls: pieces of 4 and 20 bytes
    // fill it with 4 + 8 and leave 12 to pass on. Once full, header_ stays full and this block is
    // skipped.
    if (header_.size() < riff_header_size) {
      std::size_t taken = std::min(bytes.size(), riff_header_size - header_.size());
      header_.insert(header_.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(taken));
      bytes = bytes.subspan(taken);
      if (header_.size() < riff_header_size) return {};
      if (std::string error = write_header(); !error.empty()) return error;
    }
    return bytes.empty() ? std::string() : sink_.write(bytes);
  }

  std::string finish() { return sink_.write(exif_chunk_); }

 private:
  static constexpr std::size_t riff_header_size = 12;  // "RIFF", size, "WEBP"

  std::string write_header() {
    std::uint32_t size = 0;
    // Goes from the last size byte to the first, undoing the little-endian order.
    for (int i = 3; i >= 0; --i) size = size << 8 | header_[4 + i];
    Bytes header(header_.begin(), header_.begin() + 4);
    // The chunk sizes include their 8-byte headers and padding, as the RIFF size does: 300 with
    // chunks of 18 and 40 bytes becomes 358.
    put_le(header, size + static_cast<std::uint32_t>(vp8x_chunk_.size() + exif_chunk_.size()), 4);
    header.insert(header.end(), header_.begin() + 8, header_.end());
    header.insert(header.end(), vp8x_chunk_.begin(), vp8x_chunk_.end());
    return sink_.write(header);
  }

  ByteSink& sink_;
  Bytes vp8x_chunk_, exif_chunk_;
  Bytes header_;
};

// What write_bytes reaches through the picture's custom_ptr; `error` keeps the sink's message
// until WebPEncode has returned.
struct Output {
  ExtendedFile* file;
  std::string error;
};

// Returning 0 makes libwebp stop and WebPEncode fail.
int write_bytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* output = static_cast<Output*>(picture->custom_ptr);
  output->error = output->file->write({data, size});
  return output->error.empty() ? 1 : 0;
}

const char* describe(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "out of memory while flushing the bitstream";
    case VP8_ENC_ERROR_NULL_PARAMETER:
      return "missing parameter";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION:
      return "invalid configuration";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "bad picture dimension";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "partition overflow";
    case VP8_ENC_ERROR_BAD_WRITE:
      return "write failed";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the file would be too big";
    case VP8_ENC_ERROR_USER_ABORT:
      return "aborted";
    default:
      return "unknown encoder error";
  }
}

// Ties the picture's pixel buffers to a scope, so that every return path frees them. A copy would
// free the same buffers twice, hence no copying.
class Picture {
 public:
  Picture() { WebPPictureInit(&picture_); }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_;
};

}  // namespace

std::string write_webp(const Raster& canvas, double dpi, ByteSink& sink) {
  if (canvas.width() > WEBP_MAX_DIMENSION || canvas.height() > WEBP_MAX_DIMENSION) {
    // Checked first: the encoder would only find out after copying the whole page.
    return "bad picture dimension (" + std::to_string(canvas.width()) + " × " +
           std::to_string(canvas.height()) + " px; at most " + std::to_string(WEBP_MAX_DIMENSION) +
           " px on a side)";
  }
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, lossless_effort)) {
    return describe(VP8_ENC_ERROR_INVALID_CONFIGURATION);
  }
  Picture picture;
  WebPPicture* pic = picture.get();
  // Must be set before the import, which would otherwise convert the pixels to YUV and lose colour
  // detail.
  pic->use_argb = 1;
  pic->width = static_cast<int>(canvas.width());
  pic->height = static_cast<int>(canvas.height());
  if (!WebPPictureImportRGB(pic, canvas.data(), static_cast<int>(canvas.stride()))) {
    return describe(pic->error_code);
  }
  ExtendedFile file(sink, *pic, exif_resolution(dpi));
  Output output{&file, {}};
  pic->writer = write_bytes;
  pic->custom_ptr = &output;
  if (!WebPEncode(&config, pic)) {
    // The sink's own message comes first, as the encoder would only report a failed write.
    return output.error.empty() ? describe(pic->error_code) : output.error;
  }
  return file.finish();
}

}  // namespace tavolux

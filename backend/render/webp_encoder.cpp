#include "render/webp_encoder.h"

#include <webp/encode.h>

namespace tavolux {
namespace {

// The lossless preset trades size for speed from 0 (fastest) to 9.
constexpr int lossless_effort = 0;

struct Output {
  ByteSink* sink;
  std::string error;
};

int write_bytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* output = static_cast<Output*>(picture->custom_ptr);
  output->error = output->sink->write({data, size});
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

std::string write_webp(const Raster& canvas, ByteSink& sink) {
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
  pic->use_argb = 1;
  pic->width = static_cast<int>(canvas.width());
  pic->height = static_cast<int>(canvas.height());
  if (!WebPPictureImportRGB(pic, canvas.data(), static_cast<int>(canvas.stride()))) {
    return describe(pic->error_code);
  }
  Output output{&sink, {}};
  pic->writer = write_bytes;
  pic->custom_ptr = &output;
  if (!WebPEncode(&config, pic)) {
    return output.error.empty() ? describe(pic->error_code) : output.error;
  }
  return {};
}

}  // namespace tavolux

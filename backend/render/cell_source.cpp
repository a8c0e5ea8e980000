/*
 * Makes a CellSource from a photo file, from a photo's working copy or from base64 text sent by
 * the page. Files and copies may be reduced, so their full size is recorded first and set_scale
 * then derives from it how decoded pixels relate to full-resolution ones. Generated pictures are
 * decoded whole and keep the default scale of 1. Decoding failures come back as text in the
 * variant.
 */
#include "render/cell_source.h"

#include <cmath>

#include "base/base64.h"
#include "base/vips_runtime.h"
#include "photo/decode_oriented.h"
#include "photo/stored_photo.h"
#include "photo/upright_rows.h"

namespace tavolux {
namespace {

using vips::VImage;

// Runs the decoder into a raster of our own.
Raster decode_rgb8(const VImage& image) {
  VImage rgb = to_rgb8(image);
  Raster pixels(static_cast<std::uint32_t>(rgb.width()), static_cast<std::uint32_t>(rgb.height()));
  copy_rows_upright(rgb, 1, pixels);
  return pixels;
}

// JPEG decoders reduce by 2, 4 or 8 and round the size up, so ratios of the sizes would be off
// by up to a pixel at the far edge; other decoders scale to the size they report.
void set_scale(CellSource& source, std::uint32_t w, std::uint32_t h) {
  // A photo 4001 × 3000 decoded to 2001 × 1500 matches a shrink of 2, as (4001 + 1) / 2 is 2001,
  // and gets exactly 0.5 where the ratio would be about 0.50012. Both sides must match the same
  // shrink.
  for (std::uint32_t shrink : {2u, 4u, 8u}) {
    if ((source.full_width + shrink - 1) / shrink == w &&
        (source.full_height + shrink - 1) / shrink == h) {
      source.scale_x = source.scale_y = 1.0 / shrink;
      return;
    }
  }
  source.scale_x = static_cast<double>(w) / source.full_width;
  source.scale_y = static_cast<double>(h) / source.full_height;
}

// Loaders that libvips does not consider safe for untrusted input are refused.
void require_trusted_loader(const Bytes& bytes) {
  // The loader is found from the bytes themselves, and its flags are checked before any image is
  // opened with it.
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) throw vips::VError();
  VipsOperation* operation = vips_operation_new(loader);
  if (!operation) throw vips::VError();
  bool untrusted = vips_operation_get_flags(operation) & VIPS_OPERATION_UNTRUSTED;
  // The reference is dropped before the throw below, so a refusal does not leak the operation.
  g_object_unref(operation);
  if (untrusted) throw vips::VError("unsupported image format");
}

}  // namespace

std::variant<CellSource, std::string> decode_photo_source(const std::string& path,
                                                          double max_shrink,
                                                          std::size_t max_bytes) {
  auto decoded = decode_upright_rgb8(path, max_shrink, max_bytes);
  if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
  auto& upright = std::get<UprightRgb8>(decoded);
  CellSource source;
  source.pixels = std::make_shared<const Raster>(std::move(upright.pixels));
  source.full_width = static_cast<std::uint32_t>(upright.full_width);
  source.full_height = static_cast<std::uint32_t>(upright.full_height);
  // This comes last because it reads the full size set just above.
  set_scale(source, source.pixels->width(), source.pixels->height());
  return source;
}

CellSource source_from_copy(const WorkingCopy& copy) {
  CellSource source = copy_source_shape(copy.size());
  source.pixels = copy.pixels;
  return source;
}

// The pixels stay null here: the result serves for comparing sizes, and source_from_copy adds them
// before anything is drawn.
CellSource copy_source_shape(const CopySize& size) {
  CellSource source;
  source.full_width = size.full_width;
  source.full_height = size.full_height;
  set_scale(source, size.width, size.height);
  return source;
}

std::variant<CellSource, std::string> decode_generated_source(const std::string& base64) {
  auto bytes = decode_base64(base64);
  if (auto* error = std::get_if<std::string>(&bytes)) return "decode generated cell: " + *error;
  const Bytes& encoded = std::get<Bytes>(bytes);
  ensure_vips_started();
  // Only this decode's messages may end up in its error.
  vips_error_clear();
  try {
    require_trusted_loader(encoded);
    VImage image = VImage::new_from_buffer(encoded.data(), encoded.size(), "");
    // Opening reads the header and libvips decodes pixels on demand, so a huge picture is refused
    // before its raster is allocated. The product is taken in 64 bits, as 50000 × 50000 would
    // overflow an int.
    if (std::int64_t{image.width()} * image.height() > max_photo_pixels) {
      return "open generated cell: the image is too large (" + std::to_string(image.width()) +
             " × " + std::to_string(image.height()) + " pixels)";
    }
    CellSource source;
    // The pixels are copied out while `encoded` is alive, since libvips reads from that buffer
    // without copying it.
    source.pixels = std::make_shared<const Raster>(decode_rgb8(image));
    source.full_width = source.pixels->width();
    source.full_height = source.pixels->height();
    return source;
  } catch (const vips::VError& e) {
    return "open generated cell: " + vips_failure_text(e);
  }
}

}  // namespace tavolux

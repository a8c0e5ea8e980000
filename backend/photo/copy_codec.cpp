/*
 * Converts RGB rasters to JPEG and back in memory with libjpeg. The library must not get control
 * back after a fatal error, so its error callbacks jump to the setjmp in compress or decompress,
 * which then return false. encode_copy and decode_copy own the codec structs and destroy them
 * after success and failure alike.
 */
#include "photo/copy_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "photo/working_copy.h"

namespace tavolux {
namespace {

struct ErrorEscape {
  // Stays the first member: escape_on_error gets only a pointer to the manager and casts it back
  // to the whole struct.
  jpeg_error_mgr manager{};
  std::jmp_buf escape{};
};

[[noreturn]] void escape_on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorEscape*>(cinfo->err)->escape, 1);
}

// A warning means corrupt data, which a copy written whole never has.
void escape_on_warning(j_common_ptr cinfo, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped here.
  if (level < 0) escape_on_error(cinfo);
}

// Replaces libjpeg's default, which prints to stderr.
void no_output(j_common_ptr) {}

jpeg_error_mgr* escaping_errors(ErrorEscape& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = escape_on_error;
  errors.manager.emit_message = escape_on_warning;
  errors.manager.output_message = no_output;
  return &errors.manager;
}

// The steps run where a failure can jump back; what they make lives in the caller's frame, so the
// jump leaves nothing of it in an unknown state.
bool compress(jpeg_compress_struct& cinfo, ErrorEscape& errors, const Raster& pixels, int quality,
              unsigned char** buffer, unsigned long* size) {
  if (setjmp(errors.escape) != 0) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = pixels.width();
  cinfo.image_height = pixels.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is not const, although compressing only reads the rows.
    auto* row = const_cast<JSAMPLE*>(pixels.row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

bool decompress(jpeg_decompress_struct& cinfo, ErrorEscape& errors,
                std::span<const std::uint8_t> jpeg, std::uint32_t width, std::uint32_t height,
                std::shared_ptr<Raster>& pixels) {
  if (setjmp(errors.escape) != 0) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  // The size is compared before anything is allocated, and no scaling is requested, so the output
  // rows fit the raster made below exactly.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width != width ||
      cinfo.image_height != height || cinfo.num_components != 3) {
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  pixels = new_copy_pixels(width, height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPLE* row = pixels->row(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_copy(const Raster& pixels, int quality) {
  // Zeroed, so that destroying it finds no memory manager to release if creation itself fails.
  jpeg_compress_struct cinfo{};
  ErrorEscape errors;
  cinfo.err = escaping_errors(errors);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> jpeg;
  if (compress(cinfo, errors, pixels, quality, &buffer, &size)) jpeg.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return jpeg;
}

std::shared_ptr<Raster> decode_copy(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                    std::uint32_t height) {
  jpeg_decompress_struct cinfo{};
  ErrorEscape errors;
  cinfo.err = escaping_errors(errors);
  std::shared_ptr<Raster> pixels;
  bool whole = decompress(cinfo, errors, jpeg, width, height, pixels);
  jpeg_destroy_decompress(&cinfo);
  // After a failure part-way, pixels may hold a half-filled raster, which is dropped here.
  return whole ? pixels : nullptr;
}

}  // namespace tavolux

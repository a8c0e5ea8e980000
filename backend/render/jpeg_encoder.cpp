/*
 * Drives libjpeg with a custom destination that collects output in a fixed buffer and hands it to
 * a ByteSink. write_jpeg wires the callbacks and owns the Encoder, which they reach through
 * client_data; encode makes the libjpeg calls in their required order. The first buffer is
 * rearranged before it leaves. Errors from libjpeg or the sink end in on_error, which jumps back
 * into encode, so the message travels in the Encoder.
 */
#include "render/jpeg_encoder.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace tavolux {
namespace {

constexpr std::size_t buffer_size = 8192;

struct Encoder {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf escape{};
  char message[JMSG_LENGTH_MAX] = {};
  ByteSink* sink = nullptr;
  std::uint8_t buffer[buffer_size] = {};
  bool header_ordered = false;
  bool sink_failed = false;
};

Encoder& encoder_of(j_common_ptr cinfo) {
  return *static_cast<Encoder*>(cinfo->client_data);
}

// libjpeg requires that this never returns. After a sink failure the message already holds the
// sink's own error, so it is not overwritten.
[[noreturn]] void on_error(j_common_ptr cinfo) {
  Encoder& encoder = encoder_of(cinfo);
  if (!encoder.sink_failed) (*cinfo->err->format_message)(cinfo, encoder.message);
  std::longjmp(encoder.escape, 1);
}

// Replaces the default handler, which prints to stderr.
void on_message(j_common_ptr) {}

// libjpeg writes the quantisation tables before the frame header; our files put the frame
// header (SOF0) first, right after APP0. The whole header fits in the first buffer.
void order_header(std::uint8_t* bytes, std::size_t size) {
  // Zero can mean "none seen", since offset 0 holds the start-of-image marker.
  std::size_t first_table = 0;
  for (std::size_t at = 2; at + 4 <= size && bytes[at] == 0xFF;) {
    std::uint8_t marker = bytes[at + 1];
    // The stored length is big-endian and counts its own two bytes but not the two of the marker.
    std::size_t length = 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    if (marker == 0xDB && first_table == 0) first_table = at;
    if (marker == 0xC0) {
      if (first_table != 0 && at + length <= size) {
        // With tables from offset 20 and a 19-byte frame header at 158, the header moves to 20 and
        // the tables follow from 39, their order unchanged.
        std::rotate(bytes + first_table, bytes + at, bytes + at + length);
      }
      return;
    }
    // Compressed data follows the scan header, so there are no more segments to step over.
    if (marker == 0xDA) return;
    at += length;
  }
}

bool pass_on(j_compress_ptr cinfo, std::size_t size) {
  Encoder& encoder = encoder_of(reinterpret_cast<j_common_ptr>(cinfo));
  if (!encoder.header_ordered) {
    order_header(encoder.buffer, size);
    encoder.header_ordered = true;
  }
  std::string error = encoder.sink->write({encoder.buffer, size});
  if (error.empty()) return true;
  std::snprintf(encoder.message, sizeof encoder.message, "%s", error.c_str());
  encoder.sink_failed = true;
  return false;
}

void start_destination(j_compress_ptr cinfo) {
  Encoder& encoder = encoder_of(reinterpret_cast<j_common_ptr>(cinfo));
  cinfo->dest->next_output_byte = encoder.buffer;
  cinfo->dest->free_in_buffer = buffer_size;
}

// Passes on the whole buffer whatever free_in_buffer says, as libjpeg expects of this callback,
// then starts it afresh.
boolean empty_buffer(j_compress_ptr cinfo) {
  if (!pass_on(cinfo, buffer_size)) on_error(reinterpret_cast<j_common_ptr>(cinfo));
  start_destination(cinfo);
  return TRUE;
}

void end_destination(j_compress_ptr cinfo) {
  // Only the filled part is left to send at the end.
  if (!pass_on(cinfo, buffer_size - cinfo->dest->free_in_buffer)) {
    on_error(reinterpret_cast<j_common_ptr>(cinfo));
  }
}

// The JFIF density field holds whole dots per inch from 1 to 65535.
UINT16 whole_dpi(double dpi) {
  // Clamped before the cast, so 0.3 becomes 1 instead of 0.
  return static_cast<UINT16>(std::clamp(std::round(dpi), 1.0, 65535.0));
}

// Runs libjpeg; its errors come back through longjmp, so nothing here needs a destructor.
bool encode(Encoder& encoder, const Raster& canvas, int quality, double dpi) {
  jpeg_compress_struct& cinfo = encoder.cinfo;
  // Reached a second time, with a nonzero value, when on_error jumps.
  if (setjmp(encoder.escape)) return false;
  jpeg_create_compress(&cinfo);
  cinfo.dest = &encoder.destination;
  cinfo.image_width = canvas.width();
  cinfo.image_height = canvas.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // The defaults would halve the colour resolution; equal factors keep it full.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.write_JFIF_header = TRUE;
  cinfo.JFIF_major_version = 1;
  cinfo.JFIF_minor_version = 2;
  // Print and layout programs size the page from this; without it they assume 72 DPI.
  cinfo.density_unit = 1;
  cinfo.X_density = whole_dpi(dpi);
  cinfo.Y_density = cinfo.X_density;
  cinfo.optimize_coding = FALSE;
  cinfo.restart_interval = 0;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(canvas.row(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::string write_jpeg(const Raster& canvas, std::uint8_t quality, double dpi, ByteSink& sink) {
  auto encoder = std::make_unique<Encoder>();
  // Set before jpeg_create_compress, which can already report an error and preserves only err and
  // client_data when it clears the struct.
  encoder->cinfo.err = jpeg_std_error(&encoder->errors);
  encoder->errors.error_exit = on_error;
  encoder->errors.output_message = on_message;
  encoder->cinfo.client_data = encoder.get();
  encoder->destination.init_destination = start_destination;
  encoder->destination.empty_output_buffer = empty_buffer;
  encoder->destination.term_destination = end_destination;
  encoder->sink = &sink;
  // libjpeg's own scaling treats 0 as 1 and caps at 100, as wanted.
  bool ok = encode(*encoder, canvas, quality, dpi);
  // Runs after success and failure alike, since a jump out of encode leaves libjpeg's memory
  // allocated.
  jpeg_destroy_compress(&encoder->cinfo);
  return ok ? std::string() : std::string(encoder->message);
}

}  // namespace tavolux

/*
 * Encodes a page in the requested format and writes it through an ExportFile, which is committed
 * only after every earlier step has succeeded. JPEG, WebP and PNG stream through a buffered sink
 * into the open file, while a PDF is built in memory around a JPEG of the same canvas.
 */
#include "render/write_page.h"

#include <ctime>
#include <filesystem>

#include "base/path_text.h"
#include "base/vips_runtime.h"
#include "render/export_file.h"
#include "render/jpeg_encoder.h"
#include "render/pdf_document.h"
#include "render/png_encoder.h"
#include "render/webp_encoder.h"

namespace tavolux {
namespace {

constexpr std::size_t write_buffer_size = 8192;

// libvips' own copy of the sRGB profile, which its colour conversions use too.
Bytes srgb_profile() {
  ensure_vips_started();
  VipsBlob* blob = nullptr;
  if (vips_profile_load("sRGB", &blob, nullptr) != 0 || !blob) {
    // libvips gathers its messages in a global buffer; clearing it keeps this one out of a later
    // report.
    vips_error_clear();
    return {};
  }
  std::size_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &size));
  // Copied, because the bytes belong to the blob released below.
  Bytes profile(data, data + size);
  vips_area_unref(VIPS_AREA(blob));
  return profile;
}

// The PDF is assembled whole before the file is touched.
std::string write_pdf(const Raster& canvas, const std::string& path, std::uint8_t quality,
                      double dpi, std::uint32_t bleed, bool crop_marks) {
  MemorySink jpeg;
  if (std::string error = write_jpeg(canvas, quality, dpi, jpeg); !error.empty()) {
    return "pdf jpeg: " + error;
  }
  Bytes pdf;
  // Either option alone is enough: crop marks with a bleed of 0 also need the profile.
  if (bleed > 0 || crop_marks) {
    Bytes profile = srgb_profile();
    if (profile.empty()) return "pdf: the sRGB colour profile is not available";
    PrintShopPdf print_shop{bleed, crop_marks, path_text(std::filesystem::path(path).stem()),
                            profile, std::time(nullptr)};
    pdf = pdfx_with_jpeg_page(jpeg.bytes(), canvas.width(), canvas.height(), dpi, print_shop);
  } else {
    pdf = pdf_with_jpeg_page(jpeg.bytes(), canvas.width(), canvas.height(), dpi);
  }
  // The finished PDF no longer needs the JPEG, so its memory is freed before writing starts.
  jpeg.bytes() = Bytes();
  ExportFile file;
  std::string error = file.open(path);
  if (error.empty()) error = file.write(pdf);
  if (error.empty()) error = file.commit();
  return error.empty() ? std::string() : "write " + path + ": " + error;
}

}  // namespace

std::string write_page(const Raster& canvas, const std::string& path, const std::string& format,
                       std::uint8_t quality, double dpi, std::uint32_t bleed, bool crop_marks) {
  if (format == "pdf") return write_pdf(canvas, path, quality, dpi, bleed, crop_marks);

  ExportFile file;
  if (std::string error = file.open(path); !error.empty()) return "create " + path + ": " + error;
  BufferedSink sink(file, write_buffer_size);
  // The last buffered bytes leave with the flush, whose failure belongs to the encoder's step.
  auto encoded = [&sink](std::string error, const char* prefix) {
    // Flushes only after a successful encode, so that the first error is the one reported.
    if (error.empty()) error = sink.flush();
    return error.empty() ? error : prefix + error;
  };
  std::string error;
  if (format == "jpeg") {
    error = encoded(write_jpeg(canvas, quality, dpi, sink), "jpeg encode: ");
  } else if (format == "webp") {
    error = encoded(write_webp(canvas, dpi, sink), "webp encode: ");
  } else {
    // write_png's message is returned without a prefix; the empty error given to `encoded` then
    // leaves it only the flush to do.
    error = write_png(canvas, dpi, sink);
    if (error.empty()) error = encoded({}, "png data: ");
  }
  if (!error.empty()) return error;
  // Must come after the flush, or the file would lack the last buffered bytes.
  if (error = file.commit(); !error.empty()) return "write " + path + ": " + error;
  return {};
}

}  // namespace tavolux

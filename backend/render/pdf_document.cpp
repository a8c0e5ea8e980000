#include "render/pdf_document.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace tavolux {
namespace {

// Points, with exactly two decimals.
std::string points(std::uint32_t pixels, double dpi) {
  char text[64];
  auto end =
      std::to_chars(text, text + sizeof text, pixels / dpi * 72.0, std::chars_format::fixed, 2);
  return {text, end.ptr};
}

class PdfBuilder {
 public:
  void text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void begin_object() { offsets_.push_back(bytes_.size()); }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::size_t>& offsets() const { return offsets_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::vector<std::size_t> offsets_;
};

}  // namespace

Bytes pdf_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                         std::uint32_t height, double dpi) {
  std::string page_width = points(width, dpi);
  std::string page_height = points(height, dpi);
  std::string content = "q " + page_width + " 0 0 " + page_height + " 0 0 cm /Im0 Do Q";

  PdfBuilder pdf;
  pdf.text("%PDF-1.4\n%");
  pdf.raw(std::array<std::uint8_t, 5>{0xE2, 0xE3, 0xCF, 0xD3, '\n'});
  pdf.begin_object();
  pdf.text("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  pdf.begin_object();
  pdf.text("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
  pdf.begin_object();
  pdf.text("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + page_width + " " +
           page_height +
           "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n");
  pdf.begin_object();
  pdf.text("4 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
           " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
           std::to_string(jpeg.size()) + " >>\nstream\n");
  pdf.raw(jpeg);
  pdf.text("\nendstream\nendobj\n");
  pdf.begin_object();
  pdf.text("5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream\nendobj\n");

  std::size_t xref = pdf.size();
  pdf.text("xref\n0 6\n0000000000 65535 f \n");
  for (std::size_t offset : pdf.offsets()) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf.text(entry);
  }
  pdf.text("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return pdf.take();
}

}  // namespace tavolux

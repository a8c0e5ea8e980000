/*
 * Builds one-page PDFs in memory around a JPEG that is copied in undecoded. Both entry points turn
 * pixels into points and pass object bodies to a PdfBuilder, which numbers them in writing order
 * and notes their offsets for the closing cross-reference table. References such as "4 0 R" are
 * literal text, so adding or moving an object() or stream() call means renumbering them. The
 * print-shop variant also works out its page boxes from the bleed and marks, and uses one date and
 * one ID wherever the file repeats them.
 */
#include "render/pdf_document.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace tavolux {
namespace {

constexpr double points_per_inch = 72;
constexpr double mm_per_inch = 25.4;

// Points, with exactly two decimals.
std::string number(double points) {
  // to_chars ignores the locale, so the decimal separator stays a dot, and the fixed format avoids
  // exponents; PDF numbers allow neither commas nor exponents.
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, points, std::chars_format::fixed, 2);
  return {text, end.ptr};
}

// 2480 pixels at 300 dpi become "595.20". dpi must not be zero.
std::string points(std::uint32_t pixels, double dpi) {
  return number(pixels / dpi * points_per_inch);
}

double mm_points(double mm) {
  return mm / mm_per_inch * points_per_inch;
}

// Everything is appended to one buffer, so an object's offset is simply the buffer's size when it
// begins. finish() comes last and only once, because it moves the buffer out.
class PdfBuilder {
 public:
  explicit PdfBuilder(const char* version) {
    text(std::string("%PDF-") + version + "\n%");
    // Bytes above 127 in a comment near the top tell transfer tools that the file is binary.
    raw(std::array<std::uint8_t, 5>{0xE2, 0xE3, 0xCF, 0xD3, '\n'});
  }
  void text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  // Objects are numbered from 1 in the order they are written.
  void object(const std::string& body) {
    begin_object();
    text(body + "\nendobj\n");
  }
  void stream(const std::string& dictionary, std::span<const std::uint8_t> data) {
    begin_object();
    // Cuts the closing ">>" to append the length: "<< /N 3 >>" with 10 bytes becomes "<< /N 3
    // /Length 10 >>". The dictionary must therefore end in exactly those two characters.
    text(dictionary.substr(0, dictionary.size() - 2) + "/Length " + std::to_string(data.size()) +
         " >>\nstream\n");
    raw(data);
    // The newline before endstream is not part of the data and is not counted in /Length.
    text("\nendstream\nendobj\n");
  }
  void stream(const std::string& dictionary, const std::string& data) {
    stream(dictionary, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  }

  Bytes finish(const std::string& trailer_keys) {
    // Taken before the table is appended, since startxref must point at the word "xref".
    std::size_t xref = bytes_.size();
    // Entry 0 is the head of the free list, hence one entry more than there are objects.
    text("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
    for (std::size_t offset : offsets_) {
      char entry[32];
      // Readers find entries by index, so each must be exactly 20 bytes, including the space
      // before the newline.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      text(entry);
    }
    // The catalog is named as object 1, so callers must write it first.
    text("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R" +
         trailer_keys + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return std::move(bytes_);
  }

 private:
  void begin_object() {
    // The offset is stored before the object's header is written; the new count is then its
    // number, starting at 1.
    offsets_.push_back(bytes_.size());
    text(std::to_string(offsets_.size()) + " 0 obj\n");
  }

  Bytes bytes_;
  std::vector<std::size_t> offsets_;
};

// The JPEG must really have this size and three 8-bit channels, as nothing here checks it.
std::string image_dictionary(std::uint32_t width, std::uint32_t height) {
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
         std::to_string(height) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode >>";
}

// Crop marks at the four corners of the trim, pointing away from it, `gap` points out.
std::string crop_marks(double left, double bottom, double right, double top, double gap) {
  double length = mm_points(crop_mark_length_mm);
  // Starts with a space so that it can follow other operators directly.
  std::string out = " 0 0 0 RG 0.25 w";
  auto line = [&out](double x1, double y1, double x2, double y2) {
    out += " " + number(x1) + " " + number(y1) + " m " + number(x2) + " " + number(y2) + " l S";
  };
  for (double x : {left, right}) {
    double outward = x == left ? -1 : 1;
    for (double y : {bottom, top}) {
      double upward = y == bottom ? -1 : 1;
      // With a gap of 10 and a length of 14.17, a left corner's mark runs from 10 to 24.17 points
      // left of the trim.
      line(x + outward * gap, y, x + outward * (gap + length), y);
      line(x, y + upward * gap, x, y + upward * (gap + length));
    }
  }
  return out;
}

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A PDF text string in UTF-16 with its byte order mark, which any title can be written in.
std::string pdf_text(const std::string& utf8) {
  std::string out = "<FEFF";
  glong units = 0;
  // Invalid UTF-8 yields null; the loop is then skipped and the string holds only the byte order
  // mark.
  gunichar2* utf16 = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &units, nullptr);
  for (glong i = 0; utf16 && i < units; ++i) {
    // High byte first, as the mark announces. Characters beyond 16 bits arrive as two surrogate
    // units and need no special case.
    std::array<std::uint8_t, 2> pair{static_cast<std::uint8_t>(utf16[i] >> 8),
                                     static_cast<std::uint8_t>(utf16[i] & 0xFF)};
    out += hex(pair);
  }
  g_free(utf16);
  return out + ">";
}

// Quotes stay as they are, so the result suits element content, not attribute values.
std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Two FNV-1a hashes over the picture and the moment make the 16 bytes of the document's ID.
std::array<std::uint8_t, 16> document_id(std::span<const std::uint8_t> jpeg, std::time_t created) {
  std::array<std::uint8_t, 16> id{};
  for (std::uint64_t half = 0; half < 2; ++half) {
    // The second half starts from a different value; otherwise both halves would be equal. The
    // same picture and second give the same ID.
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ (half * 0x9E3779B97F4A7C15ULL);
    auto mix = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ULL; };
    for (std::uint8_t byte : jpeg) mix(byte);
    for (int shift = 0; shift < 64; shift += 8) mix(static_cast<std::uint8_t>(created >> shift));
    for (int i = 0; i < 8; ++i) id[half * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
  }
  return id;
}

// Splits the 32 hex digits into groups of 8, 4, 4, 4 and 12.
std::string uuid(const std::array<std::uint8_t, 16>& id) {
  std::string h = hex(id);
  for (char& c : h) c = static_cast<char>(g_ascii_tolower(c));
  return "uuid:" + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" +
         h.substr(16, 4) + "-" + h.substr(20);
}

struct Moment {
  std::string pdf;  // D:20261218062300Z
  std::string xmp;  // 2026-12-18T06:23:00Z
};

Moment moment(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char pdf[64];
  char xmp[64];
  std::snprintf(pdf, sizeof pdf, "D:%04d%02d%02d%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(xmp, sizeof xmp, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return {pdf, xmp};
}

// Only the title is escaped; the date and ID must come without XML markup.
std::string xmp_packet(const PrintShopPdf& print_shop, const std::string& date,
                       const std::string& id) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
         "xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
         "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
         "<dc:format>application/pdf</dc:format>\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
         xml_text(print_shop.title) +
         "</rdf:li></rdf:Alt></dc:title>\n"
         "<xmp:CreateDate>" +
         date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date +
         "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date +
         "</xmp:MetadataDate>\n"
         "<xmp:CreatorTool>Tavolux</xmp:CreatorTool>\n"
         "<pdf:Producer>Tavolux</pdf:Producer>\n"
         "<pdf:Trapped>False</pdf:Trapped>\n"
         "<xmpMM:DocumentID>" +
         id + "</xmpMM:DocumentID>\n<xmpMM:InstanceID>" + id +
         "</xmpMM:InstanceID>\n"
         "<xmpMM:VersionID>1</xmpMM:VersionID>\n"
         "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n"
         "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n"
         "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

std::string box(double left, double bottom, double right, double top) {
  return "[" + number(left) + " " + number(bottom) + " " + number(right) + " " + number(top) + "]";
}

}  // namespace

Bytes pdf_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                         std::uint32_t height, double dpi) {
  std::string page_width = points(width, dpi);
  std::string page_height = points(height, dpi);
  PdfBuilder pdf("1.4");
  pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + page_width + " " + page_height +
             "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
  pdf.stream(image_dictionary(width, height), jpeg);
  // An image is drawn in a unit square, so the matrix scales it to the page's size.
  pdf.stream("<< >>", "q " + page_width + " 0 0 " + page_height + " 0 0 cm /Im0 Do Q");
  return pdf.finish("");
}

Bytes pdfx_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                          std::uint32_t height, double dpi, const PrintShopPdf& print_shop) {
  double picture_width = width / dpi * points_per_inch;
  double picture_height = height / dpi * points_per_inch;
  double bleed = print_shop.bleed / dpi * points_per_inch;
  // The marks begin beyond the bleed, so trimming a little off never leaves them on the page.
  double gap = std::max(bleed, mm_points(crop_mark_gap_mm));
  // Space between the picture's edge and the sheet's: the marks' far end plus 1 mm, less the
  // bleed, which the picture already covers. A 3 mm bleed gives 3 + 6 - 3 = 6 mm, no bleed gives 9
  // mm.
  double margin = print_shop.crop_marks ? gap + mm_points(crop_mark_length_mm + 1) - bleed : 0;
  double media_width = picture_width + 2 * margin;
  double media_height = picture_height + 2 * margin;
  // The bleed must stay under half the picture's width and height, or opposite trim edges would
  // cross.
  double trim_left = margin + bleed;
  double trim_bottom = margin + bleed;
  double trim_right = media_width - trim_left;
  double trim_top = media_height - trim_bottom;

  std::string content = "q " + number(picture_width) + " 0 0 " + number(picture_height) + " " +
                        number(margin) + " " + number(margin) + " cm /Im0 Do Q";
  // Added after Q has undone the image's matrix, so the marks are drawn in plain points.
  if (print_shop.crop_marks) {
    content += crop_marks(trim_left, trim_bottom, trim_right, trim_top, gap);
  }
  Moment date = moment(print_shop.created);
  std::array<std::uint8_t, 16> id = document_id(jpeg, print_shop.created);

  PdfBuilder pdf("1.6");
  pdf.object("<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /OutputIntents [7 0 R] >>");
  pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // TrimBox lies within BleedBox, and that within MediaBox; without marks the margin is 0 and the
  // outer two coincide.
  pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox " + box(0, 0, media_width, media_height) +
             " /BleedBox " + box(margin, margin, media_width - margin, media_height - margin) +
             " /TrimBox " + box(trim_left, trim_bottom, trim_right, trim_top) +
             " /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
  pdf.stream(image_dictionary(width, height), jpeg);
  pdf.stream("<< >>", content);
  pdf.stream("<< /Type /Metadata /Subtype /XML >>", xmp_packet(print_shop, date.xmp, uuid(id)));
  pdf.object(
      "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (sRGB IEC61966-2.1) "
      "/OutputCondition (sRGB) /RegistryName (http://www.color.org) /Info (sRGB IEC61966-2.1) "
      "/DestOutputProfile 8 0 R >>");
  // N is the profile's channel count, so the profile has to be an RGB one.
  pdf.stream("<< /N 3 >>", print_shop.icc_profile);
  // Must stay the ninth object, which the trailer names as /Info.
  pdf.object("<< /Title " + pdf_text(print_shop.title) +
             " /Creator (Tavolux) /Producer (Tavolux) /CreationDate (" + date.pdf + ") /ModDate (" +
             date.pdf + ") /Trapped /False /GTS_PDFXVersion (PDF/X-4) >>");
  std::string id_hex = hex(id);
  // The first ID is meant to last and the second to change with each later edit, so a new file has
  // them equal.
  return pdf.finish(" /Info 9 0 R /ID [<" + id_hex + "> <" + id_hex + ">]");
}

}  // namespace tavolux

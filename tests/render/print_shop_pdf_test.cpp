// The print-shop PDF as independent readers see it: qpdf checks its structure, poppler reads its
// boxes and metadata and renders it, so the marks and the bleed are checked as printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include <vips/vips8>

#include "base/raster.h"
#include "base/vips_runtime.h"
#include "file_bytes.h"
#include "render/write_page.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

// 60 × 40 mm at 100 DPI, with 12 pixels (3.05 mm) of bleed on every side.
constexpr std::uint32_t page_width = 236, page_height = 157, bleed = 12;
constexpr double dpi = 100;

struct Ran {
  int status;
  std::string output;
};

Ran run_command(const std::string& command) {
  Ran result{-1, {}};
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) {
    result.output.append(buffer, n);
  }
  result.status = pclose(pipe.release());
  return result;
}

// The left half of the page red, the right half blue, both reaching to the bleed's edge.
Raster two_colour_page() {
  Raster canvas(page_width + 2 * bleed, page_height + 2 * bleed);
  for (std::uint32_t y = 0; y < canvas.height(); ++y) {
    std::uint8_t* p = canvas.row(y);
    for (std::uint32_t x = 0; x < canvas.width(); ++x, p += 3) {
      bool left = x < canvas.width() / 2;
      p[0] = left ? 220 : 20;
      p[1] = 20;
      p[2] = left ? 20 : 220;
    }
  }
  return canvas;
}

// Points between the trim and the crop marks: the bleed, or 3 mm when that is more.
double mark_gap() {
  return std::max(bleed * 72 / dpi, 3 / 25.4 * 72);
}

struct Box {
  double left, bottom, right, top;
};

Box read_box(const std::string& pdfinfo, const std::string& name) {
  std::smatch match;
  std::regex line(name + R"(:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+))");
  if (!std::regex_search(pdfinfo, match, line)) ADD_FAILURE() << name << " missing: " << pdfinfo;
  auto at = [&match](int i) { return match.size() > 4 ? std::stod(match[i].str()) : 0.0; };
  return {at(1), at(2), at(3), at(4)};
}

class PrintShopPdf : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(write_page(two_colour_page(), path_, "pdf", 90, dpi, bleed, true), "");
  }
  test::TempDir dir_;
  std::string path_ = dir_.file("shop.pdf");
};

TEST_F(PrintShopPdf, PassesQpdfsCheck) {
  Ran check = run_command("qpdf --check '" + path_ + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
      << check.output;
}

TEST_F(PrintShopPdf, TrimsThePageAndBleedsBeyondItWithRoomForTheMarks) {
  Ran info = run_command("pdfinfo -box '" + path_ + "'");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_TRUE(std::regex_search(info.output, std::regex(R"(PDF version:\s+1\.6)"))) << info.output;
  EXPECT_TRUE(std::regex_search(info.output, std::regex(R"(PDF subtype:\s+PDF/X-4)")))
      << info.output;
  Box media = read_box(info.output, "MediaBox");
  Box bleed_box = read_box(info.output, "BleedBox");
  Box trim = read_box(info.output, "TrimBox");
  constexpr double points = 72 / dpi;
  EXPECT_NEAR(trim.right - trim.left, page_width * points, 0.02);
  EXPECT_NEAR(trim.top - trim.bottom, page_height * points, 0.02);
  for (double grown : {trim.left - bleed_box.left, bleed_box.right - trim.right,
                       trim.bottom - bleed_box.bottom, bleed_box.top - trim.top}) {
    EXPECT_NEAR(grown, bleed * points, 0.02);
  }
  // The marks begin beyond the bleed (at least 3 mm out) and are 5 mm long: the media holds them
  // with a millimetre to spare.
  EXPECT_NEAR(trim.left - media.left, mark_gap() + (5 + 1) / 25.4 * 72, 0.02);
  EXPECT_NEAR(media.top - trim.top, mark_gap() + (5 + 1) / 25.4 * 72, 0.02);
}

TEST_F(PrintShopPdf, NamesPdfX4WithAnSrgbOutputIntent) {
  Ran meta = run_command("pdfinfo -meta '" + path_ + "'");
  ASSERT_EQ(meta.status, 0) << meta.output;
  for (const char* xmp : {"<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>",
                          "<pdf:Trapped>False</pdf:Trapped>", "<xmpMM:DocumentID>uuid:",
                          "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">shop</rdf:li>"}) {
    EXPECT_NE(meta.output.find(xmp), std::string::npos) << xmp << " in " << meta.output;
  }
  // The output intent and its profile, read by qpdf as objects.
  Ran intent = run_command("qpdf --show-object=7 '" + path_ + "'");
  EXPECT_NE(intent.output.find("/S /GTS_PDFX"), std::string::npos) << intent.output;
  EXPECT_NE(intent.output.find("/DestOutputProfile 8 0 R"), std::string::npos) << intent.output;
  Ran profile = run_command("qpdf --show-object=8 --raw-stream-data '" + path_ + "'");
  ASSERT_GT(profile.output.size(), 40u);
  EXPECT_EQ(profile.output.substr(36, 4), "acsp");  // an ICC profile's signature
  EXPECT_EQ(profile.output.substr(16, 4), "RGB ");
  std::string file = test::read_bytes(path_);
  EXPECT_NE(file.find("/OutputIntents [7 0 R]"), std::string::npos);
  EXPECT_TRUE(std::regex_search(file, std::regex(R"(/ID \[<[0-9A-F]{32}> <[0-9A-F]{32}>\])")));
  EXPECT_NE(file.find("/Trapped /False"), std::string::npos);
}

TEST_F(PrintShopPdf, RendersTheBleedAndCropMarksWherePrintShopsLookForThem) {
  Ran render =
      run_command("pdftoppm -r 600 -png -singlefile '" + path_ + "' '" + dir_.file("shop") + "'");
  ASSERT_EQ(render.status, 0) << render.output;
  ensure_vips_started();
  vips::VImage image = vips::VImage::new_from_file(dir_.file("shop.png").c_str());
  constexpr double pixels = 600.0 / 72;  // per point
  const double trim = mark_gap() + (5 + 1) / 25.4 * 72;
  const double margin = trim - bleed * 72 / dpi;
  auto colour = [&image](double x_points, double y_points) {
    std::vector<double> p =
        image.getpoint(static_cast<int>(x_points * pixels), static_cast<int>(y_points * pixels));
    return p;
  };
  double middle = image.height() / pixels / 2;
  // The bleed carries the page's own colours out to its edge, red left and blue right.
  std::vector<double> left_bleed = colour(margin + 2, middle);
  EXPECT_GT(left_bleed[0], 180);
  EXPECT_LT(left_bleed[2], 60);
  std::vector<double> right_bleed = colour(image.width() / pixels - margin - 2, middle);
  EXPECT_LT(right_bleed[0], 60);
  EXPECT_GT(right_bleed[2], 180);
  // Beyond the bleed the paper stays white, but for the crop marks on the trim's lines.
  EXPECT_GT(colour(margin / 2, middle)[1], 250);
  double along = trim - mark_gap() - 2.5 / 25.4 * 72;  // the middle of a mark
  EXPECT_LT(colour(along, trim)[1], 128) << "the top left corner's horizontal mark";
  EXPECT_LT(colour(trim, along)[1], 128) << "the top left corner's vertical mark";
  EXPECT_GT(colour(along, trim - 3)[1], 250) << "paper beside the mark";
}

}  // namespace
}  // namespace tavolux

/*
 * Runs the export command from a JSON page description to the finished file. SetUp builds a small
 * page in a temporary folder; the tests export it through commands, then read the file back and
 * compare it with canvas(), the same page composed directly, or with the expected error text. The
 * failure tests also list the folder, which shows that no partial or temporary file stays behind
 * and that an earlier file keeps its content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "render/compose.h"
#include "render/export_spec.h"
#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using test::Pixels;

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// GoogleTest builds a new fixture for each test, so a test may change spec or fill dir without
// affecting the others.
class ExportCommand : public ::testing::Test {
 protected:
  test::Commands commands;
  test::TempDir dir;
  Json spec;

  void SetUp() override {
    std::string photo = dir.file("photo.jpg");
    test::save(test::photo_like(640, 480), photo, 90);
    Json box = test::cell("", 40, 30, 150, 100, 80, 60);
    box["data"] = test::png_base64(test::numbered(40, 30));
    // The photo over the whole page, the photo again in a smaller place, and a picture carried
    // inside the spec. The last must stay at index 2, where the file-size test swaps its data.
    spec = test::page(240, 180,
                      Json::array({test::cell(photo, 640, 480, 0, 0, 240, 180),
                                   test::cell(photo, 320, 240, 10, 10, 100, 75), box}),
                      "#336699", 300);
  }

  // The page as the exporter composes it.
  Pixels canvas() {
    Json args = {{"spec", spec}};
    ExportSpec parsed = read_export_spec(Arguments("test", Json::parse(args.dump())), "spec");
    // On a failed composition std::get throws, which fails the test instead of comparing against
    // an empty page.
    auto composed = compose(parsed, nullptr);
    return test::to_pixels(std::get<Composition>(composed).canvas);
  }

  // Gives an empty string on success, so one comparison can expect either a clean export or an
  // exact message.
  std::string export_error(const std::string& path, const std::string& format) {
    Reply reply = commands.export_page(spec, path, format);
    return reply.is_error() ? reply.error_message() : "";
  }
};

TEST_F(ExportCommand, TheFormatWordAloneChoosesTheEncoder) {
  const std::pair<std::string, std::string> cases[] = {
      {"png", "\x89PNG"},
      {"jpeg", "\xFF\xD8\xFF\xE0"},
      {"webp", "RIFF"},
      {"pdf", "%PDF-1.4\n"},
  };
  for (const auto& [format, magic] : cases) {
    // The name ends in .jpg for each format, so an encoder chosen by extension would write the
    // wrong first bytes in three of the four rounds.
    std::string path = dir.file("page.jpg");
    Reply reply = commands.export_page(spec, path, format);
    ASSERT_FALSE(reply.is_error()) << format << ": " << reply.error_message();
    EXPECT_EQ(reply.json(), Json::array());
    EXPECT_EQ(test::read_bytes(path).substr(0, magic.size()), magic) << format;
  }
}

TEST_F(ExportCommand, AnUnknownFormatIsRefusedAndNothingIsWritten) {
  // The word must match exactly: capitals, a trailing space and the common short form "jpg" are
  // refused alike.
  for (const std::string format : {"PNG", "jpg", "JPEG", "", "tiff", "png "}) {
    std::string path = dir.file("page.out");
    EXPECT_EQ(export_error(path, format),
              "invalid args `format` for command `export_collage`: expected \"png\", \"jpeg\", "
              "\"webp\" or \"pdf\", got \"" +
                  format + "\"")
        << format;
    EXPECT_FALSE(std::filesystem::exists(path)) << format;
  }
}

TEST_F(ExportCommand, EveryWrittenFileDecodesToTheComposedPage) {
  Pixels page = canvas();
  ASSERT_EQ(export_error(dir.file("page.png"), "png"), "");
  EXPECT_EQ(test::max_difference(test::decode_file(dir.file("page.png")), page), 0);
  ASSERT_EQ(export_error(dir.file("page.webp"), "webp"), "");
  EXPECT_EQ(test::max_difference(test::decode_file(dir.file("page.webp")), page), 0);
  ASSERT_EQ(export_error(dir.file("page.jpeg"), "jpeg"), "");
  // JPEG loses detail, so only the mean difference is bounded, while PNG and WebP above must match
  // to the last bit.
  EXPECT_LT(test::mean_difference(test::decode_file(dir.file("page.jpeg")), page), 2.5);

  // The PDF carries exactly the JPEG that "jpeg" writes at the same quality.
  ASSERT_EQ(export_error(dir.file("page.pdf"), "pdf"), "");
  std::string pdf = test::read_bytes(dir.file("page.pdf"));
  std::string jpeg = test::read_bytes(dir.file("page.jpeg"));
  // Holds the JPEG's size, which leads the search to the image's stream and not to the page's
  // short drawing commands.
  std::string stream_head = "/Length " + std::to_string(jpeg.size()) + " >>\nstream\n";
  std::size_t at = pdf.find(stream_head);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(pdf.substr(at + stream_head.size(), jpeg.size()), jpeg);
  // 240 and 180 pixels at 300 DPI: 240 × 72 / 300 = 57.60 and 180 × 72 / 300 = 43.20.
  EXPECT_NE(pdf.find("/MediaBox [0 0 57.60 43.20]"), std::string::npos);

  Reply preview = commands.preview(spec);
  ASSERT_TRUE(preview.is_bytes());
  EXPECT_EQ(test::max_difference(test::decode_image(preview.raw()), page), 0);
  EXPECT_EQ(text_of(preview.raw()).find("pHYs"), std::string::npos);
  EXPECT_NE(test::read_bytes(dir.file("page.png")).find("pHYs"), std::string::npos);
}

TEST_F(ExportCommand, PlacesThatCannotBeWrittenAreNamedWithTheFailedStep) {
  std::string plain_file = dir.file("plain.txt");
  test::write_bytes(plain_file, "text");
  struct Place {
    std::string path, reason;
  };
  const Place places[] = {
      {dir.file("no/such/folder/page.out"), "No such file or directory"},
      {dir.file(""), "Is a directory"},
      {plain_file + "/page.out", "Not a directory"},
      // Refused even to root.
      {"/sys/tavolux-export-test.out", "Permission denied"},
  };
  for (const auto& place : places) {
    for (std::string format : {"png", "jpeg", "webp", "pdf"}) {
      // The PDF reports the failing step as "write", the three picture formats as "create".
      std::string step = format == "pdf" ? "write " : "create ";
      EXPECT_EQ(export_error(place.path, format), step + place.path + ": " + place.reason)
          << format;
    }
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"photo.jpg", "plain.txt"}));
}

TEST_F(ExportCommand, AFailedExportLeavesAnEarlierFileAsItWas) {
  std::string target = dir.file("page.webp");
  test::write_bytes(target, "earlier export");
  // 20000 × 4000 passes validation but is beyond WebP's limit.
  Json too_wide = test::page(20000, 4000, Json::array());
  Reply reply = commands.export_page(too_wide, target, "webp");
  ASSERT_TRUE(reply.is_error());
  // Only the 13 characters of the prefix are compared; the encoder's own words may follow.
  EXPECT_EQ(reply.error_message().substr(0, 13), "webp encode: ");
  EXPECT_EQ(test::read_bytes(target), "earlier export");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.webp", "photo.jpg"}));
}

TEST_F(ExportCommand, AnExportCutShortLeavesAnEarlierFileAsItWas) {
  // Noise hardly compresses, so the files outgrow the 4000 bytes allowed below and the write fails
  // midway.
  spec["cells"][2]["data"] = test::png_base64(test::noise(80, 60, 9));
  const std::pair<std::string, std::string> cases[] = {
      {"png", "png data: File too large"},
      {"jpeg", "jpeg encode: File too large"},
      {"webp", "webp encode: File too large"},
      {"pdf", "write " + dir.file("page.out") + ": File too large"},
  };
  for (const auto& [format, message] : cases) {
    std::string target = dir.file("page.out");
    test::write_bytes(target, "earlier export");
    {
      // The inner braces keep the limit to the export alone, apart from the checks after it and
      // the next round's setup.
      test::FileSizeLimit limit(4000);
      EXPECT_EQ(export_error(target, format), message);
    }
    EXPECT_EQ(test::read_bytes(target), "earlier export") << format;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.out", "photo.jpg"})) << format;
  }
}

TEST_F(ExportCommand, ReplacesAnEarlierFileKeepingItsPermissions) {
  std::string target = dir.file("page.png");
  test::write_bytes(target, "earlier export");
  // Differs from 0644, the usual mode of a new file, so a replacement that did not take over the
  // old permissions would show.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(export_error(target, "png"), "");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(test::max_difference(test::decode_file(target), canvas()), 0);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"page.png", "photo.jpg"}));
}

TEST_F(ExportCommand, WritesIntoADeviceInsteadOfReplacingIt) {
  std::string device = dir.file("null");
  // Major 1, minor 3 is the null device on Linux. Making a node takes privileges, so an ordinary
  // user's run skips the test. The node lies in the test's own folder, so replacing it would not
  // touch /dev/null.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here";
  }
  for (std::string format : {"png", "pdf"}) {
    ASSERT_EQ(export_error(device, format), "") << format;
    struct stat info {};
    ASSERT_EQ(::stat(device.c_str(), &info), 0);
    // Writing to a temporary file and renaming it over the target would leave a regular file here.
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << format;
  }
}

}  // namespace
}  // namespace tavolux

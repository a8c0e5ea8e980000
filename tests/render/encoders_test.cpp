/*
 * Runs the PNG, JPEG, WebP and PDF writers into memory and checks the bytes they give. A test
 * turns Pixels into a Raster, hands it to a writer with a MemorySink, and either splits the result
 * into chunks or segments to compare with literal bytes, or decodes it and compares the pixels.
 * FailingSink takes the sink's place where a writer has to report an error. The resolution tests
 * go through real files instead, written by write_page and read back by exiftool. The helpers use
 * EXPECT because ASSERT needs a function that returns void, so parsing goes on after a mismatch.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/byte_sink.h"
#include "render/exif_resolution.h"
#include "render/jpeg_encoder.h"
#include "render/pdf_document.h"
#include "render/png_encoder.h"
#include "render/webp_encoder.h"
#include "render/write_page.h"
#include "render_test_support.h"
#include "temp_dir.h"
#include "user_locale.h"

namespace tavolux {
namespace {

using test::Pixels;

// The copy takes its length from p.rgb and not from the raster, so p.rgb must hold exactly as many
// bytes as width and height call for.
Raster raster_of(const Pixels& p) {
  Raster r(std::uint32_t(p.width), std::uint32_t(p.height));
  std::copy(p.rgb.begin(), p.rgb.end(), r.data());
  return r;
}

// PNG stores numbers with the most significant byte first: 0, 0, 1, 44 gives 300. Each byte is
// widened before the shift, since a plain uint8_t becomes a signed int, which a byte of 128 or
// more shifted by 24 would overflow.
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// One chunk of a PNG or a WebP file: its four-character type and its payload, without the length,
// checksum or padding around them.
struct Chunk {
  std::string type;
  Bytes data;
};

// Walks the file from chunk to chunk by the stated lengths. A chunk takes 12 bytes besides its
// data: 4 for the length, 4 for the type and 4 for the CRC.
std::vector<Chunk> png_chunks(const Bytes& png) {
  std::vector<Chunk> chunks;
  static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  // Starts after the 8-byte signature. An empty chunk such as IEND takes exactly 12 bytes, so the
  // bound must allow equality or the last chunk would be missed.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t length = be32(&png[at]);
    Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
            Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)};
    // The CRC covers the type and the data but not the length, hence the start at the type and the
    // 4 added to the length.
    uLong crc = crc32(0, &png[at + 4], 4 + length);
    EXPECT_EQ(be32(&png[at + 8 + length]), crc) << c.type;
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

// A PNG may cut its zlib stream into IDAT chunks at arbitrary places, so the data can be inflated
// only once the pieces are joined in file order.
Bytes zlib_stream(const std::vector<Chunk>& chunks) {
  Bytes stream;
  for (const auto& c : chunks) {
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  }
  return stream;
}

std::vector<std::string> types(const std::vector<Chunk>& chunks) {
  std::vector<std::string> out;
  for (const auto& c : chunks) {
    // Neighbours of the same type count once, so the tests do not depend on how many IDAT chunks a
    // writer makes. A type that returns after another one is listed again, which would show IDAT
    // chunks that are not consecutive.
    if (out.empty() || out.back() != c.type) out.push_back(c.type);
  }
  return out;
}

Bytes png_of(const Pixels& pixels, std::optional<double> dpi) {
  MemorySink sink;
  EXPECT_EQ(write_png(raster_of(pixels), dpi, sink), "");
  return sink.bytes();
}

// The export's writer and the preview's, which compresses differently and states no resolution;
// both write the same kind of PNG.
struct PngWriter {
  const char* name;
  // A plain function pointer, which a lambda without captures converts to. The export's lambda
  // fixes the resolution at 96 DPI to fit this signature.
  std::string (*write)(const Raster&, ByteSink&);
};

// The order matters: the header test takes the preview's writer by its index, 1.
const PngWriter png_writers[] = {
    {"export", [](const Raster& canvas, ByteSink& sink) { return write_png(canvas, 96.0, sink); }},
    {"preview", write_preview_png},
};

Bytes png_by(const PngWriter& writer, const Pixels& pixels) {
  MemorySink sink;
  EXPECT_EQ(writer.write(raster_of(pixels), sink), "") << writer.name;
  return sink.bytes();
}

TEST(PngEncoder, WritesHeaderResolutionDataAndEndInThatOrder) {
  Pixels pixels = test::photo_like(64, 40);
  auto exported = png_chunks(png_of(pixels, 300.0));
  EXPECT_EQ(types(exported), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
  // Width 64 and height 40, then 8 bits per sample, colour type 2 (RGB), and zeros for the deflate
  // method, the standard filter method and no interlacing.
  const Bytes ihdr = {0, 0, 0, 64, 0, 0, 0, 40, 8, 2, 0, 0, 0};
  EXPECT_EQ(exported[0].data, ihdr);
  EXPECT_EQ(types(png_chunks(png_of(pixels, std::nullopt))),
            (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  auto preview = png_chunks(png_by(png_writers[1], pixels));
  EXPECT_EQ(types(preview), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(preview[0].data, ihdr);
}

// An inch is 0.0254 m, so the value is dpi / 0.0254 rounded to the nearest whole number: 72 gives
// 2834.6 and so 2835, 0.5 gives 19.7 and so 20. 0.0001 would round to 0 and is raised to 1.
TEST(PngEncoder, GivesPixelsPerMetreFromTheDpi) {
  const std::pair<double, std::uint32_t> cases[] = {
      {300, 11811}, {72, 2835}, {1200, 47244}, {0.5, 20}, {0.0001, 1}};
  for (auto [dpi, ppm] : cases) {
    auto chunks = png_chunks(png_of(Pixels(2, 2), dpi));
    // Fatal checks, because the reads below index straight into this chunk's nine bytes: two
    // 4-byte densities and a unit.
    ASSERT_EQ(chunks[1].type, "pHYs");
    ASSERT_EQ(chunks[1].data.size(), 9u);
    EXPECT_EQ(be32(&chunks[1].data[0]), ppm) << dpi;
    EXPECT_EQ(be32(&chunks[1].data[4]), ppm) << dpi;
    // Unit 1 is the metre; 0 would make the two numbers a mere aspect ratio.
    EXPECT_EQ(chunks[1].data[8], 1);
  }
}

TEST(PngEncoder, FiltersEveryRowWithSubAndRoundTrips) {
  // The larger picture is compressed in several bands on separate threads for the export.
  const std::pair<std::size_t, std::size_t> sizes[] = {{300, 77}, {1500, 2000}};
  for (const PngWriter& writer : png_writers) {
    for (auto [width, height] : sizes) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(width));
      Pixels pixels = test::photo_like(int(width), int(height));
      Bytes png = png_by(writer, pixels);
      Bytes stream = zlib_stream(png_chunks(png));
      // In the inflated data a filter type byte comes before the width × 3 sample bytes of a row.
      std::size_t line = 1 + width * 3;
      Bytes raw(line * height);
      // Goes in as the room available and comes back as the bytes written. The buffer has exactly
      // the expected size, so a longer stream fails in uncompress and a shorter one in the size
      // check after it.
      uLongf raw_size = raw.size();
      // uncompress also checks the stream's Adler-32 against the data.
      ASSERT_EQ(uncompress(raw.data(), &raw_size, stream.data(), stream.size()), Z_OK);
      ASSERT_EQ(raw_size, raw.size());
      // Filter type 1 is Sub, which stores each byte as its difference from the same channel of
      // the pixel to the left.
      for (std::size_t row = 0; row < height; ++row) ASSERT_EQ(raw[row * line], 1) << row;
      EXPECT_LT(stream.size(), raw.size());  // this picture compresses
      EXPECT_EQ(test::max_difference(test::decode_image(png), pixels), 0);
    }
  }
}

TEST(PngEncoder, StoresDataThatDoesNotCompress) {
  Pixels pixels = test::noise(200, 150, 3);
  for (const PngWriter& writer : png_writers) {
    SCOPED_TRACE(writer.name);
    Bytes png = png_by(writer, pixels);
    Bytes stream = zlib_stream(png_chunks(png));
    std::size_t raw =
        std::size_t{1 + 200 * 3} * 150;  // 90150 bytes: one full stored block and one more
    // The zlib header takes 2 bytes, each of the two stored blocks 5 bytes of its own, and the
    // Adler-32 4 bytes: 90166 in all.
    ASSERT_EQ(stream.size(), 2 + 2 * 5 + raw + 4);
    EXPECT_EQ(stream[2], 0x00);  // first stored block, not final
    // The block's length, low byte first. 65535 is the most a stored block can hold, which leaves
    // 24615 bytes for the second.
    EXPECT_EQ(stream[3] | stream[4] << 8, 65535);
    EXPECT_EQ(stream[2 + 5 + 65535], 0x01);  // the final one
    EXPECT_EQ(test::max_difference(test::decode_image(png), pixels), 0);
  }
}

// Accepts `allowed` bytes, then fails every write.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(std::size_t allowed) : allowed_(allowed) {}
  // An empty string means success. A write larger than what is left is refused whole and uses up
  // nothing, so a smaller one after it could still go through.
  std::string write(std::span<const std::uint8_t> bytes) override {
    if (bytes.size() > allowed_) return "disk full";
    allowed_ -= bytes.size();
    return {};
  }
  bool restart() override { return false; }

 private:
  std::size_t allowed_;
};

TEST(PngEncoder, NamesTheStepThatFailed) {
  Raster canvas = raster_of(test::photo_like(64, 64));
  for (const PngWriter& writer : png_writers) {
    // The signature (8 bytes), IHDR (25) and pHYs (21) make 54 bytes, or 33 for the preview, which
    // has no pHYs. An allowance of 60 therefore lets either header through and runs out in the
    // picture data.
    FailingSink at_start(0), after_header(60);
    EXPECT_EQ(writer.write(canvas, at_start), "png header: disk full") << writer.name;
    EXPECT_EQ(writer.write(canvas, after_header), "png data: disk full") << writer.name;
  }
}

// Markers of the segments between SOI and the entropy-coded data, with their payloads.
std::vector<std::pair<std::uint8_t, Bytes>> jpeg_segments(const Bytes& jpeg) {
  std::vector<std::pair<std::uint8_t, Bytes>> out;
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  for (std::size_t at = 2; at + 4 <= jpeg.size();) {
    EXPECT_EQ(jpeg[at], 0xFF);
    // The length counts its own two bytes but not the two of the marker. A JFIF segment of length
    // 16 thus has 14 bytes of payload, from at + 4 to at + 18, where the next marker stands.
    std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    out.emplace_back(jpeg[at + 1], Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length));
    // After the start-of-scan segment come entropy-coded bytes with no length of their own, so the
    // walk cannot go further.
    if (jpeg[at + 1] == 0xDA) break;
    at += 2 + length;
  }
  return out;
}

Bytes jpeg_of(const Pixels& pixels, std::uint8_t quality, double dpi = 300) {
  MemorySink sink;
  EXPECT_EQ(write_jpeg(raster_of(pixels), quality, dpi, sink), "");
  return sink.bytes();
}

TEST(JpegEncoder, WritesABaselineJfif102HeaderWithFullResolutionColour) {
  Bytes jpeg = jpeg_of(test::photo_like(300, 200), 90);
  auto segments = jpeg_segments(jpeg);
  std::vector<std::uint8_t> markers;
  markers.reserve(segments.size());
  for (const auto& s : segments) markers.push_back(s.first);
  // In order: the JFIF header, the baseline frame, two quantisation tables, four Huffman tables
  // and the start of the scan. The indices below, and those in the quality test, rely on this
  // order.
  EXPECT_EQ(markers,
            (std::vector<std::uint8_t>{0xE0, 0xC0, 0xDB, 0xDB, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  // Density in dots per inch (unit 1): 300 × 300.
  EXPECT_EQ(segments[0].second,
            (Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 1, 0x01, 0x2C, 0x01, 0x2C, 0, 0}));
  // 8 bits per sample, then height 200 before width 1 × 256 + 44 = 300, then three components as
  // id, sampling and quantisation table. Sampling 0x11 throughout means colour is not reduced; the
  // first component uses table 0, the other two table 1.
  const Bytes frame = {8, 0, 200, 1, 44, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
  EXPECT_EQ(segments[1].second, frame);
  EXPECT_EQ(segments[2].second[0], 0x00);                       // 8-bit table 0
  EXPECT_EQ(segments[3].second[0], 0x01);                       // 8-bit table 1
  // The high half of the byte is the class, 0 for DC and 1 for AC; the low half is the table's
  // number.
  const std::uint8_t huffman_ids[] = {0x00, 0x10, 0x01, 0x11};  // DC 0, AC 0, DC 1, AC 1
  for (int i = 0; i < 4; ++i) EXPECT_EQ(segments[4 + i].second[0], huffman_ids[i]);
  // Annex K luminance DC table: code counts per length, then the values 0 … 11.
  const Bytes luminance_dc = {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0,  0, 0,
                              0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(segments[4].second, luminance_dc);
  // One byte for class and number, 16 counts of codes per length, then the values.
  EXPECT_EQ(segments[5].second.size(), 1u + 16 + 162);  // the standard AC table's 162 codes
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
}

// ITU-T T.81 Annex K tables K.1 and K.2 in natural (row) order; DQT stores them in zigzag order.
constexpr std::uint8_t annex_k_luminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::uint8_t annex_k_chrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Entry i gives the row-order index of the i-th stored value: zigzag[2] is 8, the first entry of
// the second row, so the luminance table stores its 12 there.
constexpr int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

TEST(JpegEncoder, ScalesTheStandardTablesWithTheIjgQualityMapping) {
  struct Case {
    int quality, scale;
  };
  // Below 50 the scale is 5000 / quality, from 50 on it is 200 − 2 × quality: 25 gives 200 and 92
  // gives 16. Quality 0 counts as 1, and 255 as 100.
  for (Case c : {Case{0, 5000}, Case{1, 5000}, Case{25, 200}, Case{50, 100}, Case{75, 50},
                 Case{92, 16}, Case{100, 0}, Case{255, 0}}) {
    auto segments = jpeg_segments(jpeg_of(Pixels(16, 16, {90, 120, 200}), std::uint8_t(c.quality)));
    for (int table = 0; table < 2; ++table) {
      const Bytes& dqt = segments[2 + table].second;
      ASSERT_EQ(dqt.size(), 65u);
      const std::uint8_t* standard = table == 0 ? annex_k_luminance : annex_k_chrominance;
      for (int i = 0; i < 64; ++i) {
        // Adding 50 rounds the division to the nearest whole number. The limits matter at both
        // ends: at scale 5000 an entry of 16 comes to 800 and is held at 255 to fit a byte, and at
        // scale 0 each entry would be 0, which cannot serve as a divisor, so it becomes 1.
        int expected = std::clamp((standard[zigzag[i]] * c.scale + 50) / 100, 1, 255);
        ASSERT_EQ(dqt[1 + i], expected)
            << "quality " << c.quality << " table " << table << " entry " << i;
      }
    }
  }
  // Quality 92: a standard entry of 16 becomes 3.
  EXPECT_EQ(jpeg_segments(jpeg_of(Pixels(8, 8), 92))[2].second[1], 3);
}

TEST(JpegEncoder, RoundTripsCloselyAndReportsWriteFailures) {
  Pixels pixels = test::photo_like(320, 240);
  EXPECT_LT(test::mean_difference(test::decode_image(jpeg_of(pixels, 95)), pixels), 2.0);
  // SOI, the JFIF header, the frame and the first quantisation table already take 108 bytes, so
  // this fails before any picture data. The sink's message comes back without a step name, unlike
  // the PNG writer's.
  FailingSink sink(100);
  EXPECT_EQ(write_jpeg(raster_of(pixels), 95, 300, sink), "disk full");
}

// RIFF stores numbers with the least significant byte first, the reverse of PNG.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The chunks after the RIFF header, checking that they fill the file as its size says.
std::vector<Chunk> webp_chunks(const Bytes& webp) {
  EXPECT_EQ(std::string(webp.begin(), webp.begin() + 4), "RIFF");
  // The size field counts what follows it, so "RIFF" and the field's own four bytes are left out.
  EXPECT_EQ(le32(&webp[4]), webp.size() - 8);
  EXPECT_EQ(std::string(webp.begin() + 8, webp.begin() + 12), "WEBP");
  std::vector<Chunk> chunks;
  std::size_t at = 12;
  while (at + 8 <= webp.size()) {
    std::uint32_t size = le32(&webp[at + 4]);
    chunks.push_back({std::string(webp.begin() + at, webp.begin() + at + 4),
                      Bytes(webp.begin() + at + 8, webp.begin() + at + 8 + size)});
    // A chunk of odd size is followed by one padding byte that its size does not count: a size of
    // 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + size % 2;
  }
  // Ending exactly here shows that no stray bytes follow the last chunk and that no size runs past
  // the file.
  EXPECT_EQ(at, webp.size());
  return chunks;
}

TEST(WebpEncoder, IsLosslessAndRefusesSidesOver16383) {
  Pixels pixels = test::noise(97, 61, 5);
  MemorySink sink;
  ASSERT_EQ(write_webp(raster_of(pixels), 300, sink), "");
  EXPECT_EQ(test::max_difference(test::decode_image(sink.bytes()), pixels), 0);

  MemorySink edge, over;
  EXPECT_EQ(write_webp(Raster(16383, 1), 300, edge), "");
  EXPECT_NE(write_webp(Raster(16384, 1), 300, over), "");
  EXPECT_NE(write_webp(Raster(1, 16384), 300, over), "");
  // Both refused pictures used this sink, so the sides must be checked before the first byte is
  // written.
  EXPECT_TRUE(over.bytes().empty());
  // Failing in the header, in the picture and in the metadata after it.
  for (std::size_t allowed : {std::size_t{10}, std::size_t{100}, sink.bytes().size() - 10}) {
    FailingSink failing(allowed);
    EXPECT_EQ(write_webp(raster_of(pixels), 300, failing), "disk full") << allowed;
  }
}

TEST(WebpEncoder, AnnouncesAndCarriesTheResolutionInTheExtendedFormat) {
  MemorySink sink;
  ASSERT_EQ(write_webp(raster_of(test::photo_like(300, 200)), 300, sink), "");
  auto chunks = webp_chunks(sink.bytes());
  ASSERT_EQ(types(chunks), (std::vector<std::string>{"VP8X", "VP8L", "EXIF"}));
  // EXIF flag; canvas 300 × 200, each stored less one in 24 bits.
  EXPECT_EQ(chunks[0].data, (Bytes{0x08, 0, 0, 0, 0x2B, 0x01, 0, 0xC7, 0, 0}));
}

TEST(ExifResolution, IsOneDirectoryOfXAndYResolutionInInches) {
  Bytes exif = exif_resolution(300);
  // The rationals do not fit in an entry's 4-byte value field, so the entries hold offsets: 8
  // bytes of header, 2 of count, 3 × 12 of entries and 4 for the next directory put the first at
  // 50 and the second at 58.
  const Bytes expected = {
      'I',  'I',  42, 0, 8, 0, 0, 0,               // little-endian TIFF, directory at 8
      3,    0,                                     // three entries, in tag order:
      0x1A, 0x01, 5,  0, 1, 0, 0, 0, 50, 0, 0, 0,  // XResolution, one rational at 50
      0x1B, 0x01, 5,  0, 1, 0, 0, 0, 58, 0, 0, 0,  // YResolution, one rational at 58
      0x28, 0x01, 3,  0, 1, 0, 0, 0, 2,  0, 0, 0,  // ResolutionUnit, one short: inches
      0,    0,    0,  0,                           // no further directory
      0x2C, 0x01, 0,  0, 1, 0, 0, 0,               // 300/1
      0x2C, 0x01, 0,  0, 1, 0, 0, 0};
  EXPECT_EQ(exif, expected);
}

// What exiftool, as print and layout programs do, reads as the file's resolution.
std::string resolution_read_back(const std::string& path) {
  // With -s3 exiftool prints bare values, one to a line, which is the form of read_back. The path
  // stands in single quotes for the shell, so it must not contain one itself.
  std::string command = "exiftool -s3 -XResolution -YResolution -ResolutionUnit '" + path + "'";
  // The deleter closes the pipe on leaving the function and is not called for a null pipe. If the
  // command cannot be run the text stays empty, and the caller's comparison fails.
  std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string text;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
  return text;
}

TEST(ExportedFiles, StateTheirDpiToPrintPrograms) {
  struct Case {
    const char* format;
    double dpi;
    const char* read_back;  // x, y and unit
  };
  // JPEG keeps whole dots per inch (rounded, at least 1), WebP two decimals.
  const Case cases[] = {
      {"jpeg", 300, "300\n300\ninches\n"},    {"jpeg", 72, "72\n72\ninches\n"},
      {"jpeg", 1200, "1200\n1200\ninches\n"}, {"jpeg", 96.5, "97\n97\ninches\n"},
      {"jpeg", 0.4, "1\n1\ninches\n"},        {"webp", 300, "300\n300\ninches\n"},
      {"webp", 72, "72\n72\ninches\n"},       {"webp", 1200, "1200\n1200\ninches\n"},
      {"webp", 96.5, "96.5\n96.5\ninches\n"}, {"webp", 0.5, "0.5\n0.5\ninches\n"},
  };
  test::TempDir dir;
  Raster canvas = raster_of(test::photo_like(40, 30));
  for (const Case& c : cases) {
    std::string path = dir.file(std::string("page.") + c.format);
    // Cases of one format share a path, so a failed write must end the test here; otherwise
    // exiftool could read the page of an earlier case.
    ASSERT_EQ(write_page(canvas, path, c.format, 90, c.dpi), "");
    EXPECT_EQ(resolution_read_back(path), c.read_back) << c.format << " " << c.dpi;
  }
}

TEST(PdfDocument, LaysOutTheObjectsByteForByte) {
  // Not a real picture: the bytes are embedded as they stand, and the page's size comes from the
  // arguments alone.
  Bytes jpeg = {0xFF, 0xD8, 'j', 'p', 'e', 'g', 0xFF, 0xD9};
  Bytes pdf = pdf_with_jpeg_page(jpeg, 2480, 3508, 300);  // A4 at 300 DPI
  std::string text(pdf.begin(), pdf.end());
  std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  ASSERT_EQ(text.substr(0, 15), header);
  // A point is 1/72 inch, so 2480 pixels at 300 DPI make 2480 × 72 / 300 = 595.20 and 3508 make
  // 841.92.
  std::string object3 =
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.20 841.92] /Resources << "
      "/XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n";
  std::string object4 =
      "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 2480 /Height 3508 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length 8 >>\nstream\n" +
      std::string(jpeg.begin(), jpeg.end()) + "\nendstream\nendobj\n";
  // Length 36 counts from "q" to "Q", without the newline before endstream. The cm operator scales
  // the image's unit square up to the whole page.
  std::string object5 =
      "5 0 obj\n<< /Length 36 >>\nstream\nq 595.20 0 0 841.92 0 0 cm /Im0 Do "
      "Q\nendstream\nendobj\n";
  std::string body = header + "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n" +
                     "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n" + object3 +
                     object4 + object5;
  ASSERT_EQ(text.substr(0, body.size()), body);
  EXPECT_EQ(text.find("1 0 obj"), 15u);
  EXPECT_EQ(text.find("2 0 obj"), 64u);
  EXPECT_EQ(text.find("3 0 obj"), 121u);
  EXPECT_EQ(text.find("4 0 obj"), 257u);
  std::size_t object5_at = 257 + object4.size();
  char xref[200];
  // Each entry must be exactly 20 bytes, including the space before the newline, because readers
  // find an object's entry by multiplying. The offsets are padded to ten digits for the same
  // reason.
  std::snprintf(xref, sizeof xref,
                "xref\n0 6\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n"
                "0000000121 00000 n \n0000000257 00000 n \n%010zu 00000 n \n",
                object5_at);
  // The cross-reference table follows the last object directly, so the offset after startxref
  // equals the body's length.
  std::string tail = std::string(xref) + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
                     std::to_string(body.size()) + "\n%%EOF\n";
  EXPECT_EQ(text.substr(body.size()), tail);
}

TEST(PdfDocument, WritesPageSizesWithTwoDecimals) {
  const std::tuple<std::uint32_t, double, std::string> cases[] = {
      {2480, 300, "595.20"}, {100, 72, "100.00"},      {1, 0.5, "144.00"},
      {1, 1200, "0.06"},     {30000, 1200, "1800.00"}, {333, 300, "79.92"}};
  // A comma-decimal locale must not make "595,20": the PDF would be invalid.
  for (const char* locale : test::user_locales) {
    test::UserLocale in_locale(locale);
    for (const auto& [pixels, dpi, points] : cases) {
      Bytes pdf = pdf_with_jpeg_page(Bytes{}, pixels, pixels, dpi);
      std::string text(pdf.begin(), pdf.end());
      std::string box = std::string("/MediaBox [0 0 ").append(points).append(" ").append(points);
      // Searching with the closing bracket makes the number end there, so a value with further
      // decimals would not match. The placement below is held the same way by what follows it.
      EXPECT_NE(text.find(box + "]"), std::string::npos) << locale << ": " << points;
      std::string placement = std::string("q ").append(points).append(" 0 0 ").append(points);
      EXPECT_NE(text.find(placement + " 0 0 cm"), std::string::npos) << locale << ": " << points;
    }
  }
}

}  // namespace
}  // namespace tavolux

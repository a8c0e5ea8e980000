#include "render/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tavolux {
namespace {

constexpr std::size_t idat_capacity = std::size_t{256} * 1024;
constexpr std::size_t stored_block = 65535;
// Rows are filtered and deflated in batches of about this many bytes.
constexpr std::size_t batch_bytes = std::size_t{256} * 1024;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

std::string write_chunk(ByteSink& sink, const char (&type)[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> head;
  put_u32(head, static_cast<std::uint32_t>(data.size()));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // zlib answers a null buffer with a fresh checksum, so an empty chunk must skip the call.
  if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());
  std::vector<std::uint8_t> tail;
  put_u32(tail, static_cast<std::uint32_t>(crc));
  if (std::string error = sink.write(head); !error.empty()) return error;
  if (std::string error = sink.write(data); !error.empty()) return error;
  return sink.write(tail);
}

std::uint32_t pixels_per_metre(double dpi) {
  double value = std::round(dpi / 0.0254);
  return static_cast<std::uint32_t>(std::clamp(value, 1.0, 4294967295.0));
}

std::string write_header(const Raster& canvas, std::optional<double> dpi, ByteSink& sink) {
  static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P',  'N',  'G',
                                                         0x0D, 0x0A, 0x1A, 0x0A};
  if (std::string error = sink.write(signature); !error.empty()) return error;
  std::vector<std::uint8_t> header;
  put_u32(header, canvas.width());
  put_u32(header, canvas.height());
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, adaptive, none
  if (std::string error = write_chunk(sink, "IHDR", header); !error.empty()) return error;
  if (!dpi) return {};
  std::vector<std::uint8_t> physical;
  put_u32(physical, pixels_per_metre(*dpi));
  put_u32(physical, pixels_per_metre(*dpi));
  physical.push_back(1);  // unit: metre
  return write_chunk(sink, "pHYs", physical);
}

// Collects the zlib stream and sends it out as IDAT chunks.
class IdatWriter {
 public:
  explicit IdatWriter(ByteSink& sink) : sink_(sink) { buffer_.reserve(idat_capacity); }

  std::string add(std::span<const std::uint8_t> bytes) {
    total_ += bytes.size();
    while (!bytes.empty()) {
      std::size_t take = std::min(idat_capacity - buffer_.size(), bytes.size());
      buffer_.insert(buffer_.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      if (buffer_.size() == idat_capacity) {
        if (std::string error = flush(); !error.empty()) return error;
      }
    }
    return {};
  }

  std::string flush() {
    if (buffer_.empty()) return {};
    std::string error = write_chunk(sink_, "IDAT", buffer_);
    buffer_.clear();
    return error;
  }

  std::uint64_t total() const { return total_; }

 private:
  ByteSink& sink_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t total_ = 0;
};

// Hands out the canvas as filtered scanlines: a filter-type byte, then each byte minus the
// byte one pixel to its left (Sub).
class SubFilteredRows {
 public:
  explicit SubFilteredRows(const Raster& canvas)
      : canvas_(canvas),
        line_(canvas.stride() + 1),
        rows_per_batch_(std::max<std::size_t>(1, batch_bytes / line_)),
        batch_(rows_per_batch_ * line_) {}

  std::uint64_t total_bytes() const { return std::uint64_t{line_} * canvas_.height(); }

  // The next batch of scanlines; empty at the end.
  std::span<const std::uint8_t> next() {
    std::size_t rows = std::min<std::size_t>(rows_per_batch_, canvas_.height() - next_row_);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* in = canvas_.row(static_cast<std::uint32_t>(next_row_ + r));
      std::uint8_t* out = &batch_[r * line_];
      out[0] = 1;
      std::size_t n = canvas_.stride();
      for (std::size_t i = 0; i < std::min<std::size_t>(3, n); ++i) out[1 + i] = in[i];
      for (std::size_t i = 3; i < n; ++i) out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
    }
    next_row_ += rows;
    return {batch_.data(), rows * line_};
  }

 private:
  const Raster& canvas_;
  std::size_t line_;
  std::size_t rows_per_batch_;
  std::vector<std::uint8_t> batch_;
  std::size_t next_row_ = 0;
};

std::uint64_t stored_stream_size(std::uint64_t data) {
  std::uint64_t blocks = std::max<std::uint64_t>(1, (data + stored_block - 1) / stored_block);
  return 2 + blocks * 5 + data + 4;  // zlib header, block headers, data, Adler-32
}

class ZStream {
 public:
  ZStream() { ok_ = deflateInit2(&z_, 1, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~ZStream() {
    if (ok_) deflateEnd(&z_);
  }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
  bool ok() const { return ok_; }
  z_stream* get() { return &z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// Deflates the scanlines at zlib's fastest level.
std::string write_fast_stream(SubFilteredRows& rows, IdatWriter& idat) {
  ZStream stream;
  if (!stream.ok()) return "cannot start the compressor";
  z_stream* z = stream.get();
  std::vector<std::uint8_t> out(idat_capacity);
  for (;;) {
    std::span<const std::uint8_t> batch = rows.next();
    int flush = batch.empty() ? Z_FINISH : Z_NO_FLUSH;
    z->next_in = const_cast<Bytef*>(batch.data());
    z->avail_in = static_cast<uInt>(batch.size());
    int status;
    do {
      z->next_out = out.data();
      z->avail_out = static_cast<uInt>(out.size());
      status = deflate(z, flush);
      if (status == Z_STREAM_ERROR) return "the compressor failed";
      std::size_t produced = out.size() - z->avail_out;
      if (std::string error = idat.add({out.data(), produced}); !error.empty()) return error;
    } while (z->avail_out == 0);
    if (status == Z_STREAM_END) return {};
  }
}

// The same scanlines in stored (uncompressed) deflate blocks.
std::string write_stored_stream(SubFilteredRows& rows, IdatWriter& idat) {
  std::uint64_t remaining = rows.total_bytes();
  uLong adler = adler32(0, nullptr, 0);
  std::vector<std::uint8_t> block;
  block.reserve(stored_block + 5);
  if (std::string error = idat.add(std::array<std::uint8_t, 2>{0x78, 0x01}); !error.empty()) {
    return error;
  }
  auto emit_block = [&]() -> std::string {
    std::size_t n = block.size();
    remaining -= n;
    std::array<std::uint8_t, 5> head{
        static_cast<std::uint8_t>(remaining == 0 ? 1 : 0), static_cast<std::uint8_t>(n),
        static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
        static_cast<std::uint8_t>(~n >> 8)};
    adler = adler32_z(adler, block.data(), n);
    std::string error = idat.add(head);
    if (error.empty()) error = idat.add(block);
    block.clear();
    return error;
  };
  for (auto batch = rows.next(); !batch.empty(); batch = rows.next()) {
    while (!batch.empty()) {
      std::size_t take = std::min(stored_block - block.size(), batch.size());
      block.insert(block.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(take));
      batch = batch.subspan(take);
      if (block.size() == stored_block) {
        if (std::string error = emit_block(); !error.empty()) return error;
      }
    }
  }
  if (!block.empty()) {
    if (std::string error = emit_block(); !error.empty()) return error;
  }
  std::vector<std::uint8_t> check;
  put_u32(check, static_cast<std::uint32_t>(adler));
  return idat.add(check);
}

}  // namespace

std::string write_png(const Raster& canvas, std::optional<double> dpi, ByteSink& sink) {
  for (bool stored : {false, true}) {
    if (std::string error = write_header(canvas, dpi, sink); !error.empty()) {
      return "png header: " + error;
    }
    SubFilteredRows rows(canvas);
    IdatWriter idat(sink);
    std::string error = stored ? write_stored_stream(rows, idat) : write_fast_stream(rows, idat);
    if (error.empty()) error = idat.flush();
    if (!error.empty()) return "png data: " + error;
    // Data that does not compress comes out a little larger than it went in; then the plain
    // form is written instead, if the sink can start over.
    if (stored || idat.total() <= stored_stream_size(rows.total_bytes()) || !sink.restart()) {
      if (std::string end_error = write_chunk(sink, "IEND", {}); !end_error.empty()) {
        return "png data: " + end_error;
      }
      return {};
    }
  }
  return {};
}

}  // namespace tavolux

#include "render/png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "base/available_parallelism.h"
#include "base/worker_pool.h"

namespace tavolux {
namespace {

constexpr std::size_t idat_capacity = std::size_t{256} * 1024;
constexpr std::size_t stored_block = 65535;
// Rows are filtered and deflated in batches of about this many bytes.
constexpr std::size_t batch_bytes = std::size_t{256} * 1024;
// The compressed stream is made of bands of about this many bytes of scanlines, deflated on
// all processors at once; each band starts without its predecessor's history, which costs a
// fraction of a percent in size.
constexpr std::size_t band_bytes = std::size_t{4} << 20;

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

// Writes rows [first, first + count) of the canvas as filtered scanlines: a filter-type byte,
// then each byte minus the byte one pixel to its left (Sub).
void sub_filter(const Raster& canvas, std::size_t first, std::size_t count, std::uint8_t* out) {
  std::size_t n = canvas.stride();
  for (std::size_t r = 0; r < count; ++r, out += n + 1) {
    const std::uint8_t* in = canvas.row(static_cast<std::uint32_t>(first + r));
    out[0] = 1;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, n); ++i) out[1 + i] = in[i];
    for (std::size_t i = 3; i < n; ++i) out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
  }
}

// Hands out rows [first, end) of the canvas as filtered scanlines, a batch at a time, in
// `batch`, which a caller may keep for the next rows.
class SubFilteredRows {
 public:
  SubFilteredRows(const Raster& canvas, std::size_t first, std::size_t end,
                  std::vector<std::uint8_t>& batch)
      : canvas_(canvas),
        line_(canvas.stride() + 1),
        rows_per_batch_(std::max<std::size_t>(1, batch_bytes / line_)),
        batch_(batch),
        next_row_(first),
        end_row_(end) {
    batch_.resize(rows_per_batch_ * line_);
  }

  std::uint64_t total_bytes() const { return std::uint64_t{line_} * (end_row_ - next_row_); }

  // The next batch of scanlines; empty at the end.
  std::span<const std::uint8_t> next() {
    std::size_t rows = std::min(rows_per_batch_, end_row_ - next_row_);
    sub_filter(canvas_, next_row_, rows, batch_.data());
    next_row_ += rows;
    return {batch_.data(), rows * line_};
  }

 private:
  const Raster& canvas_;
  std::size_t line_;
  std::size_t rows_per_batch_;
  std::vector<std::uint8_t>& batch_;
  std::size_t next_row_;
  std::size_t end_row_;
};

std::uint64_t stored_stream_size(std::uint64_t data) {
  std::uint64_t blocks = std::max<std::uint64_t>(1, (data + stored_block - 1) / stored_block);
  return 2 + blocks * 5 + data + 4;  // zlib header, block headers, data, Adler-32
}

// A raw deflate stream (no zlib header or checksum) at zlib's fastest level.
class ZStream {
 public:
  ZStream() { ok_ = deflateInit2(&z_, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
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

// One band of the compressed stream and the Adler-32 of the scanlines it holds.
struct DeflatedBand {
  std::vector<std::uint8_t> bytes;
  uLong adler = adler32(0, nullptr, 0);
  std::uint64_t length = 0;
  std::string error;
};

// Deflates bands of rows for one thread. It keeps its compressor and buffers from band to band:
// fresh memory is slow to come by, and a big page has many bands.
class BandDeflater {
 public:
  explicit BandDeflater(const Raster& canvas) : canvas_(canvas) {}

  // Deflates rows [first, end) into `bytes`. A band that is not the last ends on a byte
  // boundary without the final-block mark, so that the next band's blocks can follow it.
  DeflatedBand deflate_rows(std::size_t first, std::size_t end, bool last,
                            std::vector<std::uint8_t> bytes) {
    DeflatedBand band;
    band.bytes = std::move(bytes);
    band.bytes.clear();
    z_stream* z = stream_.get();
    if (!stream_.ok() || deflateReset(z) != Z_OK) {
      band.error = "cannot start the compressor";
      return band;
    }
    SubFilteredRows rows(canvas_, first, end, batch_);
    band.length = rows.total_bytes();
    for (;;) {
      std::span<const std::uint8_t> batch = rows.next();
      int flush = !batch.empty() ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      if (!batch.empty()) band.adler = adler32_z(band.adler, batch.data(), batch.size());
      z->next_in = const_cast<Bytef*>(batch.data());
      z->avail_in = static_cast<uInt>(batch.size());
      do {
        z->next_out = out_.data();
        z->avail_out = static_cast<uInt>(out_.size());
        if (deflate(z, flush) == Z_STREAM_ERROR) {
          band.error = "the compressor failed";
          return band;
        }
        band.bytes.insert(band.bytes.end(), out_.begin(), out_.end() - z->avail_out);
      } while (z->avail_out == 0);
      if (batch.empty()) return band;
    }
  }

 private:
  const Raster& canvas_;
  ZStream stream_;
  std::vector<std::uint8_t> batch_;
  std::array<std::uint8_t, std::size_t{64} * 1024> out_{};
};

// Deflates the canvas's scanlines band by band on every processor and writes the bands in order
// as they come, holding only a few of them at a time.
class ParallelDeflate {
 public:
  ParallelDeflate(const Raster& canvas, IdatWriter& idat)
      : canvas_(canvas),
        idat_(idat),
        rows_per_band_(std::max<std::size_t>(1, band_bytes / (canvas.stride() + 1))),
        // An empty picture still needs its one, final band.
        bands_(std::max<std::size_t>(1, (canvas.height() + rows_per_band_ - 1) / rows_per_band_)),
        done_(bands_.size(), 0) {}

  std::string run() {
    if (std::string error = idat_.add(std::array<std::uint8_t, 2>{0x78, 0x01}); !error.empty()) {
      return error;
    }
    std::size_t workers = std::min(available_parallelism(), bands_.size());
    window_ = 2 * workers;
    std::string error;
    run_workers(
        workers, [this] { work(); },
        [&] {
          error = write_in_order();
          stop();
        },
        [this] { stop(); });
    if (!error.empty()) return error;
    std::vector<std::uint8_t> check;
    put_u32(check, static_cast<std::uint32_t>(adler_));
    return idat_.add(check);
  }

 private:
  void work() {
    std::unique_ptr<BandDeflater> deflater;
    for (std::size_t b = next_band_++; b < bands_.size(); b = next_band_++) {
      std::vector<std::uint8_t> bytes;
      {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return stopping_ || b < written_ + window_; });
        if (stopping_) return;
        if (!spare_.empty()) {
          bytes = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      std::size_t first = b * rows_per_band_;
      std::size_t end = std::min<std::size_t>(canvas_.height(), first + rows_per_band_);
      DeflatedBand band;
      try {
        if (!deflater) deflater = std::make_unique<BandDeflater>(canvas_);
        band = deflater->deflate_rows(first, end, b + 1 == bands_.size(), std::move(bytes));
      } catch (const std::bad_alloc&) {
        band.error = "out of memory";
      }
      std::lock_guard lock(lock_);
      bands_[b] = std::move(band);
      done_[b] = 1;
      changed_.notify_all();
    }
  }

  // The bands are written, or a worker failed: the others end without waiting for their turn.
  void stop() {
    std::lock_guard lock(lock_);
    stopping_ = true;
    changed_.notify_all();
  }

  std::string write_in_order() {
    adler_ = adler32(0, nullptr, 0);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
      DeflatedBand band;
      {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return done_[b] != 0 || stopping_; });
        if (done_[b] == 0) return "a compressing thread failed";
        band = std::move(bands_[b]);
      }
      if (!band.error.empty()) return band.error;
      if (std::string error = idat_.add(band.bytes); !error.empty()) return error;
      adler_ = adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.length));
      std::lock_guard lock(lock_);
      spare_.push_back(std::move(band.bytes));  // its capacity serves a later band
      written_ = b + 1;
      changed_.notify_all();
    }
    return {};
  }

  const Raster& canvas_;
  IdatWriter& idat_;
  std::size_t rows_per_band_;
  std::vector<DeflatedBand> bands_;
  std::vector<char> done_;  // guarded by lock_, like bands_ and the three below
  std::vector<std::vector<std::uint8_t>> spare_;
  std::size_t written_ = 0;
  bool stopping_ = false;
  std::size_t window_ = 1;
  std::atomic<std::size_t> next_band_{0};
  uLong adler_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
};

// The same scanlines in stored (uncompressed) deflate blocks.
std::string write_stored_stream(const Raster& canvas, IdatWriter& idat) {
  std::vector<std::uint8_t> batch;
  SubFilteredRows rows(canvas, 0, canvas.height(), batch);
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

// The scanlines of the whole picture deflated in one piece by libdeflate, which takes a half to a
// quarter of zlib's processor time at a like setting, or stored when they would come out larger.
// It wants all its input at once, so the filtered copy takes the picture's size again: fine for
// a preview, which the page keeps to a screen's size, not for a poster-sized export.
std::string deflate_whole(const Raster& canvas, IdatWriter& idat) {
  std::size_t length = (canvas.stride() + 1) * std::size_t{canvas.height()};
  auto scanlines = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  sub_filter(canvas, 0, canvas.height(), scanlines.get());
  // A stream that does not fit in the stored form's size is not wanted.
  auto capacity = static_cast<std::size_t>(stored_stream_size(length));
  auto stream = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(1), libdeflate_free_compressor);
  if (!compressor) return "cannot start the compressor";
  std::size_t size =
      libdeflate_zlib_compress(compressor.get(), scanlines.get(), length, stream.get(), capacity);
  if (size == 0) return write_stored_stream(canvas, idat);
  return idat.add({stream.get(), size});
}

}  // namespace

std::string write_preview_png(const Raster& canvas, ByteSink& sink) {
  if (std::string error = write_header(canvas, std::nullopt, sink); !error.empty()) {
    return "png header: " + error;
  }
  IdatWriter idat(sink);
  std::string error = deflate_whole(canvas, idat);
  if (error.empty()) error = idat.flush();
  if (error.empty()) error = write_chunk(sink, "IEND", {});
  return error.empty() ? error : "png data: " + error;
}

std::string write_png(const Raster& canvas, std::optional<double> dpi, ByteSink& sink) {
  for (bool stored : {false, true}) {
    if (std::string error = write_header(canvas, dpi, sink); !error.empty()) {
      return "png header: " + error;
    }
    IdatWriter idat(sink);
    std::string error =
        stored ? write_stored_stream(canvas, idat) : ParallelDeflate(canvas, idat).run();
    if (error.empty()) error = idat.flush();
    if (!error.empty()) return "png data: " + error;
    // Data that does not compress comes out a little larger than it went in; then the plain
    // form is written instead, if the sink can start over.
    std::uint64_t scanlines = std::uint64_t{canvas.stride() + 1} * canvas.height();
    if (stored || idat.total() <= stored_stream_size(scanlines) || !sink.restart()) {
      if (std::string end_error = write_chunk(sink, "IEND", {}); !end_error.empty()) {
        return "png data: " + end_error;
      }
      return {};
    }
  }
  return {};
}

}  // namespace tavolux

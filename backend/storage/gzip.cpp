/*
 * Compresses text into a gzip member sent to a sink in pieces, and inflates one back under a size
 * limit. Both directions empty a 64 KiB output buffer after each zlib call and feed the input in
 * pieces that fit zlib's counter. For writing, compress must come before finish; a failed setup is
 * remembered in ready_ and reported by compress.
 */
#include "storage/gzip.h"

#include <algorithm>
#include <limits>

namespace tavolux {

namespace {

constexpr int compression_level = 6;
// 15 selects the largest window, 32 KiB; the added 16 asks zlib for the gzip wrapper instead of
// its own.
constexpr int gzip_window_bits = 16 + 15;
constexpr int memory_level = 8;
// "Unknown" operating system, so that the bytes are the same wherever they were written.
constexpr int unknown_os = 255;
constexpr std::size_t chunk_size = 1 << 16;
// zlib counts input in uInt; longer texts are fed in pieces.
constexpr std::size_t max_input_piece = std::numeric_limits<uInt>::max();

// zlib leaves msg null for some failures; its general text for the code then stands in.
std::string zlib_failure(const z_stream& stream, int code) {
  return stream.msg ? stream.msg : zError(code);
}

}  // namespace

GzipWriter::GzipWriter(ByteSink& sink) : sink_(sink), buffer_(chunk_size) {
  ready_ = deflateInit2(&stream_, compression_level, Z_DEFLATED, gzip_window_bits, memory_level,
                        Z_DEFAULT_STRATEGY) == Z_OK;
  header_.os = unknown_os;
  // zlib accepts a header only after the setup and before the first deflate call.
  if (ready_) ready_ = deflateSetHeader(&stream_, &header_) == Z_OK;
}

GzipWriter::~GzipWriter() {
  deflateEnd(&stream_);
}

// Repeats deflate while it fills the buffer, since more output may be waiting: 150000 bytes leave
// as 65536, 65536 and 18928.
std::string GzipWriter::drain(int flush) {
  int code = Z_OK;
  do {
    stream_.next_out = buffer_.data();
    stream_.avail_out = static_cast<uInt>(buffer_.size());
    code = deflate(&stream_, flush);
    // Z_BUF_ERROR is no failure here: it only means that nothing was left to do, as after output
    // that filled the buffer exactly.
    if (code == Z_STREAM_ERROR) return zlib_failure(stream_, code);
    std::size_t produced = buffer_.size() - stream_.avail_out;
    if (produced > 0) {
      if (std::string failure = sink_.write({buffer_.data(), produced}); !failure.empty()) {
        return failure;
      }
    }
  } while (stream_.avail_out == 0);
  return {};
}

std::string GzipWriter::compress(std::string_view text) {
  if (!ready_) return zlib_failure(stream_, Z_MEM_ERROR);
  const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
  // At least one round, so that the header leaves here even for an empty text.
  std::size_t at = 0;
  do {
    std::size_t piece = std::min(max_input_piece, text.size() - at);
    stream_.next_in = const_cast<Bytef*>(bytes + at);
    stream_.avail_in = static_cast<uInt>(piece);
    if (std::string failure = drain(Z_NO_FLUSH); !failure.empty()) return failure;
    at += piece;
  } while (at < text.size());
  return {};
}

std::string GzipWriter::finish() {
  return drain(Z_FINISH);
}

// After a failure other than the size limit, `text` may hold the part inflated so far, so callers
// must check the result first.
std::string gunzip_first_member(std::string_view bytes, std::string& text, std::size_t max_size) {
  z_stream stream{};
  if (int code = inflateInit2(&stream, gzip_window_bits); code != Z_OK) {
    return zlib_failure(stream, code);
  }
  text.clear();
  std::vector<char> buffer(chunk_size);
  std::size_t fed = 0;
  std::string failure;
  for (;;) {
    if (stream.avail_in == 0 && fed < bytes.size()) {
      std::size_t piece = std::min(max_input_piece, bytes.size() - fed);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
      stream.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    int code = inflate(&stream, Z_NO_FLUSH);
    std::size_t produced = buffer.size() - stream.avail_out;
    // Checked before appending, so `text` stays within the limit; exactly max_size bytes still
    // pass.
    if (text.size() + produced > max_size) {
      failure = "the text is larger than " + std::to_string(max_size >> 20) + " MiB";
      text.clear();
      break;
    }
    text.append(buffer.data(), produced);
    if (code == Z_STREAM_END) break;  // bytes after the first member are ignored
    if (code == Z_BUF_ERROR) {
      // No progress was possible: the input ended before the stream did.
      failure = "unexpected end of file";
      break;
    }
    if (code != Z_OK) {
      // zlib treats Z_NEED_DICT as a special event, not an error, so it is reported as damaged
      // data.
      failure = zlib_failure(stream, code == Z_NEED_DICT ? Z_DATA_ERROR : code);
      break;
    }
  }
  inflateEnd(&stream);
  return failure;
}

}  // namespace tavolux

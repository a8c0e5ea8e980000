#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace tavolux {

// Where an encoder puts its bytes. Every call returns an empty string or the description of
// the failure.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual std::string write(std::span<const std::uint8_t> bytes) = 0;
  // Discards everything written so far, so that an encoder can start over; false when the
  // sink cannot take back what it wrote.
  [[nodiscard]] virtual bool restart() = 0;
};

class MemorySink : public ByteSink {
 public:
  [[nodiscard]] std::string write(std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool restart() override;
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// Gathers small writes into blocks of `capacity` bytes before passing them on.
class BufferedSink : public ByteSink {
 public:
  BufferedSink(ByteSink& target, std::size_t capacity);
  [[nodiscard]] std::string write(std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool restart() override;
  [[nodiscard]] std::string flush();

 private:
  ByteSink& target_;
  std::vector<std::uint8_t> buffer_;
  std::size_t capacity_;
};

}  // namespace tavolux

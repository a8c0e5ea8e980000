#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/reply.h"

namespace tavolux {

// Thrown while a call's arguments are read; the call is rejected before any work starts.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Typed, checked access to the JSON object of one call's arguments.
class Arguments {
 public:
  Arguments(std::string command, const Json& object);

  std::string string(const char* key) const;
  std::vector<std::string> strings(const char* key) const;
  std::uint8_t u8(const char* key) const;
  std::uint32_t u32(const char* key) const;
  std::uint64_t u64(const char* key) const;
  // A JSON object argument, for records that the owning module reads further.
  const Json& object(const char* key) const;

  // Builds the rejection message for `key`, for modules that check nested records.
  ArgumentError invalid(const std::string& key, const std::string& problem) const;

  const std::string& command() const { return command_; }

 private:
  const Json& require(const char* key) const;
  std::uint64_t unsigned_integer(const char* key, std::uint64_t max, const char* type) const;

  std::string command_;
  const Json& object_;
};

// Reads an unsigned integer that fits `max` from a JSON value, or says why it cannot.
// Returns an empty string on success.
std::string read_unsigned(const Json& value, std::uint64_t max, std::uint64_t& out);

}  // namespace tavolux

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

// One argument a command reads: its key, its type as the page's contract names it ("string",
// "string[]", "boolean", "u8", "u32", "u64", or a record such as "ExportSpec"), and whether the
// page may leave it out (or send null).
struct ArgumentSpec {
  const char* name;
  const char* type;
  bool optional = false;
};

// Typed, checked access to the JSON object of one call's arguments. When the command's declared
// arguments are given, reading one it did not declare, or as another type, is a programming
// error (std::logic_error): the declarations are the contract the page is checked against.
class Arguments {
 public:
  Arguments(std::string command, const Json& object,
            const std::vector<ArgumentSpec>* declared = nullptr);

  std::string string(const char* key) const;
  std::vector<std::string> strings(const char* key) const;
  bool boolean(const char* key) const;
  std::uint8_t u8(const char* key) const;
  std::uint32_t u32(const char* key) const;
  std::uint64_t u64(const char* key) const;
  // A JSON object argument, for records that the owning module reads further.
  const Json& object(const char* key) const;

  // Optional arguments: missing or null gives the fallback (or nothing).
  std::string string_or(const char* key, const std::string& fallback) const;
  bool boolean_or(const char* key, bool fallback) const;
  const Json* optional(const char* key) const;

  // Builds the rejection message for `key`, for modules that check nested records.
  ArgumentError invalid(const std::string& key, const std::string& problem) const;

  const std::string& command() const { return command_; }
  // The whole object, for a command that reads it later, on its worker thread.
  const Json& whole() const { return object_; }

 private:
  const Json& require(const char* key) const;
  void check_declared(const char* key, const char* type, bool optional) const;
  std::uint64_t unsigned_integer(const char* key, std::uint64_t max, const char* type) const;

  std::string command_;
  const Json& object_;
  const std::vector<ArgumentSpec>* declared_;
};

// Reads an unsigned integer that fits `max` from a JSON value, or says why it cannot.
// Returns an empty string on success.
[[nodiscard]] std::string read_unsigned(const Json& value, std::uint64_t max, std::uint64_t& out);

}  // namespace tavolux

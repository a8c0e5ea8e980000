/*
 * Turns one call's JSON object into typed C++ values, or throws an error that says what was wrong.
 * A reader for a key first compares the request with the declared arguments, then looks the key
 * up, and checks the JSON type before converting. Integers share one range check that also works
 * alone on any JSON value.
 */
#include "commands/arguments.h"

#include <cstring>
#include <limits>

namespace tavolux {

namespace {

const char* json_type_name(const Json& value) {
  if (value.is_number_float()) return "a fraction";
  if (value.is_number()) return "an integer";
  return value.type_name();
}

}  // namespace

// The unsigned test comes first because is_number_integer holds for unsigned values too, and 2^63
// would turn negative in the signed branch. `out` is written even when the range check fails: 300
// against a max of 255 leaves 300 there.
std::string read_unsigned(const Json& value, std::uint64_t max, std::uint64_t& out) {
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    // Values built in code rather than parsed from text may be stored as signed.
    if (value.get<std::int64_t>() < 0) return "a negative number";
    out = static_cast<std::uint64_t>(value.get<std::int64_t>());
  } else {
    return json_type_name(value);
  }
  if (out > max) return "out of range";
  return {};
}

// Holds `object` by reference and `declared` by pointer, so both must outlive this reader. A null
// `declared` turns the declaration checks off.
Arguments::Arguments(std::string command, const Json& object,
                     const std::vector<ArgumentSpec>* declared)
    : command_(std::move(command)), object_(object), declared_(declared) {
  if (!object_.is_object()) {
    throw ArgumentError("invalid args for command " + command_ + ": expected a JSON object, got " +
                        json_type_name(object_));
  }
}

ArgumentError Arguments::invalid(const std::string& key, const std::string& problem) const {
  return ArgumentError("invalid args `" + key + "` for command `" + command_ + "`: " + problem);
}

// A null `type` leaves only the name and the optional flag to compare. The first entry with the
// name decides: if its type or flag differs, the loop breaks to the throw, so u8() on a key
// declared "u32" fails even when the value would fit.
void Arguments::check_declared(const char* key, const char* type, bool optional) const {
  if (!declared_) return;
  for (const ArgumentSpec& spec : *declared_) {
    if (std::strcmp(spec.name, key) != 0) continue;
    if ((type && std::strcmp(spec.type, type) != 0) || spec.optional != optional) break;
    return;
  }
  throw std::logic_error("command " + command_ + " reads `" + key + "` as " +
                         (type ? type : "a record") + (optional ? " (optional)" : "") +
                         ", which its row does not declare");
}

// Only a missing key fails here; an explicit null is returned and then refused by the reader's
// type check.
const Json& Arguments::require(const char* key) const {
  auto it = object_.find(key);
  if (it == object_.end()) throw invalid(key, "missing required key");
  return *it;
}

std::string Arguments::string(const char* key) const {
  check_declared(key, "string", false);
  const Json& value = require(key);
  if (!value.is_string()) {
    throw invalid(key, std::string("expected a string, got ") + json_type_name(value));
  }
  return value.get<std::string>();
}

std::vector<std::string> Arguments::strings(const char* key) const {
  check_declared(key, "string[]", false);
  const Json& value = require(key);
  if (!value.is_array()) {
    throw invalid(key, std::string("expected an array of strings, got ") + json_type_name(value));
  }
  std::vector<std::string> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) {
      throw invalid(key, "item " + std::to_string(i) + ": expected a string, got " +
                             json_type_name(value[i]));
    }
    out.push_back(value[i].get<std::string>());
  }
  return out;
}

// The range check keeps the narrowing casts in u8() and u32() lossless: 256 for a u8 is refused
// instead of becoming 0.
std::uint64_t Arguments::unsigned_integer(const char* key, std::uint64_t max,
                                          const char* type) const {
  check_declared(key, type, false);
  std::uint64_t out = 0;
  std::string problem = read_unsigned(require(key), max, out);
  if (!problem.empty()) throw invalid(key, std::string("expected ") + type + ", got " + problem);
  return out;
}

std::uint8_t Arguments::u8(const char* key) const {
  return static_cast<std::uint8_t>(
      unsigned_integer(key, std::numeric_limits<std::uint8_t>::max(), "u8"));
}

std::uint32_t Arguments::u32(const char* key) const {
  return static_cast<std::uint32_t>(
      unsigned_integer(key, std::numeric_limits<std::uint32_t>::max(), "u32"));
}

std::uint64_t Arguments::u64(const char* key) const {
  return unsigned_integer(key, std::numeric_limits<std::uint64_t>::max(), "u64");
}

const Json& Arguments::object(const char* key) const {
  check_declared(key, nullptr, false);
  const Json& value = require(key);
  if (!value.is_object()) {
    throw invalid(key, std::string("expected an object, got ") + json_type_name(value));
  }
  return value;
}

bool Arguments::boolean(const char* key) const {
  check_declared(key, "boolean", false);
  const Json& value = require(key);
  if (!value.is_boolean()) {
    throw invalid(key, std::string("expected true or false, got ") + json_type_name(value));
  }
  return value.get<bool>();
}

// The value's type is left for the caller to check. The pointer leads into the JSON object and
// lasts no longer than it.
const Json* Arguments::optional(const char* key) const {
  check_declared(key, nullptr, true);
  auto it = object_.find(key);
  return it == object_.end() || it->is_null() ? nullptr : &*it;
}

std::string Arguments::string_or(const char* key, const std::string& fallback) const {
  check_declared(key, "string", true);
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return fallback;
  if (!it->is_string()) {
    throw invalid(key, std::string("expected a string, got ") + json_type_name(*it));
  }
  return it->get<std::string>();
}

// The fallback covers only a missing or null key; 0 or "false" is refused, not converted.
bool Arguments::boolean_or(const char* key, bool fallback) const {
  check_declared(key, "boolean", true);
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) {
    throw invalid(key, std::string("expected true or false, got ") + json_type_name(*it));
  }
  return it->get<bool>();
}

}  // namespace tavolux

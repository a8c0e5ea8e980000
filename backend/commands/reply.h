#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/bytes.h"

namespace tavolux {

// Key order matters for records written to files and shown to the page.
using Json = nlohmann::ordered_json;

struct ErrorText {
  std::string message;
};

// The one answer a command gives: a JSON value, raw bytes or a plain error string.
struct [[nodiscard]] Reply {
  std::variant<Json, Bytes, ErrorText> body;

  static Reply value(Json v) { return Reply{std::move(v)}; }
  static Reply bytes(Bytes b) { return Reply{std::move(b)}; }
  static Reply error(std::string message) { return Reply{ErrorText{std::move(message)}}; }

  bool is_error() const { return std::holds_alternative<ErrorText>(body); }
  bool is_bytes() const { return std::holds_alternative<Bytes>(body); }
  const Json& json() const { return std::get<Json>(body); }
  const Bytes& raw() const { return std::get<Bytes>(body); }
  const std::string& error_message() const { return std::get<ErrorText>(body).message; }
};

}  // namespace tavolux

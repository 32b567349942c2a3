#include "protocol/reader_error.hpp"

#include <cstdint>

#include "protocol/json_number_text.hpp"
#include "protocol/utf8.hpp"

namespace halvix {

std::string ReadError::text() const {
  if (!has_position()) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace reader_text {
namespace {

std::string enclosed(std::string_view text) {
  std::string out = "`";
  out += text;
  out += '`';
  return out;
}

// Code points shown as \u{...} inside a quoted string: controls, invisible format characters and the
// common combining marks (they would attach to the quote).
bool shown_escaped(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  if (c == 0xad || c == 0x34f || c == 0x61c || c == 0x180e || c == 0xfeff) return true;
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
      (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f))
    return true;
  if ((c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f)) return true;
  if ((c >= 0xe000 && c <= 0xf8ff) || (c >= 0xfff0 && c <= 0xfffb) || c >= 0xf0000) return true;
  return false;
}

std::string found_string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "string \"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = decode_utf8(text, at);
    switch (c) {
      case U'\0': out += "\\0"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\\': out += "\\\\"; continue;
      case U'"': out += "\\\""; continue;
      default: break;
    }
    if (shown_escaped(c)) {
      std::string digits;
      for (char32_t rest = c; rest != 0 || digits.empty(); rest >>= 4) digits.insert(digits.begin(), hex[rest & 0xf]);
      out += "\\u{" + digits + "}";
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string found(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Null: return "unit value";
    case Json::Kind::Bool: return "boolean " + enclosed(value.as_bool() ? "true" : "false");
    case Json::Kind::Unsigned: return "integer " + enclosed(std::to_string(value.as_unsigned()));
    case Json::Kind::Signed: return "integer " + enclosed(std::to_string(value.as_signed()));
    case Json::Kind::WideInteger: return "integer " + enclosed(value.as_wide_integer().text);
    case Json::Kind::Double: return "floating point " + enclosed(format_plain_double(value.as_double()));
    case Json::Kind::String: return found_string(value.as_string());
    case Json::Kind::Array: return "sequence";
    case Json::Kind::Object: return "map";
    case Json::Kind::Written: break;  // never read from outside
  }
  return "unit value";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field " + enclosed(name); }
std::string duplicate_field(std::string_view name) { return "duplicate field " + enclosed(name); }

std::string unknown_field(std::string_view name, std::initializer_list<std::string_view> expected) {
  std::string out = "unknown field " + enclosed(name) + ", ";
  if (expected.size() == 0) return out + "there are no fields";
  out += "expected ";
  if (expected.size() == 1) return out + enclosed(*expected.begin());
  if (expected.size() == 2) return out + enclosed(*expected.begin()) + " or " + enclosed(*(expected.begin() + 1));
  out += "one of ";
  bool first = true;
  for (const auto name_expected : expected) {
    if (!first) out += ", ";
    first = false;
    out += enclosed(name_expected);
  }
  return out;
}

}  // namespace reader_text
}  // namespace halvix

#include "protocol/json_writer.hpp"

#include <cmath>

#include "protocol/json_number_text.hpp"

namespace halvix {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // Runs of bytes that need no escape are appended whole.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 0xf];
    }
  }
  out.append(text.data() + run_start, text.size() - run_start);
  out += '"';
}

void append_json_double(std::string& out, double number) {
  if (std::isfinite(number)) {
    out += format_json_double(number);
  } else {
    out += "null";
  }
}

void append_compact_json(std::string& out, const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Null: out += "null"; break;
    case Json::Kind::Bool: out += value.as_bool() ? "true" : "false"; break;
    case Json::Kind::Unsigned: out += std::to_string(value.as_unsigned()); break;
    case Json::Kind::Signed: out += std::to_string(value.as_signed()); break;
    case Json::Kind::WideInteger: out += value.as_wide_integer().text; break;
    case Json::Kind::Written: out += *value.as_written().text; break;
    case Json::Kind::Double: append_json_double(out, value.as_double()); break;
    case Json::Kind::String: append_json_string(out, value.as_string()); break;
    case Json::Kind::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : value.as_array()) {
        if (!first) out += ',';
        first = false;
        append_compact_json(out, item);
      }
      out += ']';
      break;
    }
    case Json::Kind::Object: {
      // std::map keeps the members in byte order of their names.
      out += '{';
      bool first = true;
      for (const auto& [name, member] : value.as_object()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, name);
        out += ':';
        append_compact_json(out, member);
      }
      out += '}';
      break;
    }
  }
}

std::string to_compact_json(const Json& value) {
  std::string out;
  append_compact_json(out, value);
  return out;
}

}  // namespace halvix

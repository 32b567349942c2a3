#include "protocol/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "protocol/utf8.hpp"

namespace halvix {
namespace {

namespace text = reader_text;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

JsonScanner::Position JsonScanner::position_of(std::size_t index) const {
  Position p{1, 0};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (bytes_[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = index - line_start;
  return p;
}

ReadError JsonScanner::error_here(std::string_view message) const {
  const auto p = position_of(index_);
  return ReadError{std::string(message), p.line, p.column};
}

ReadError JsonScanner::error_ahead(std::string_view message) const {
  const auto p = position_of(std::min(bytes_.size(), index_ + 1));
  return ReadError{std::string(message), p.line, p.column};
}

ReadError JsonScanner::with_position(ReadError error) const {
  if (error.has_position()) return error;
  const auto p = position_of(index_);
  error.line = p.line;
  error.column = p.column;
  return error;
}

std::optional<unsigned char> JsonScanner::peek() const {
  if (index_ >= bytes_.size()) return std::nullopt;
  return static_cast<unsigned char>(bytes_[index_]);
}

std::optional<unsigned char> JsonScanner::next_byte() {
  auto c = peek();
  if (c) ++index_;
  return c;
}

std::optional<unsigned char> JsonScanner::skip_whitespace() {
  while (auto c = peek()) {
    if (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

ReadFailure JsonScanner::read_ident(std::string_view rest) {
  for (const char expected : rest) {
    const auto c = next_byte();
    if (!c) return error_here(text::kEofWhileParsingValue);
    if (*c != static_cast<unsigned char>(expected)) return error_here(text::kExpectedIdent);
  }
  return std::nullopt;
}

ReadResult<Json> JsonScanner::read_number(bool positive) {
  const std::size_t digits_start = index_;
  const auto first = next_byte();
  if (!first) return unexpected(error_here(text::kEofWhileParsingValue));
  if (*first == '0') {
    if (auto c = peek(); c && is_digit(*c)) return unexpected(error_ahead(text::kInvalidNumber));
  } else if (is_digit(*first)) {
    while (auto c = peek()) {
      if (!is_digit(*c)) break;
      ++index_;
    }
  } else {
    return unexpected(error_here(text::kInvalidNumber));
  }
  const std::size_t integer_end = index_;
  bool fractional = false;
  if (peek() == '.') {
    fractional = true;
    ++index_;
    const std::size_t fraction_start = index_;
    while (auto c = peek()) {
      if (!is_digit(*c)) break;
      ++index_;
    }
    if (index_ == fraction_start) {
      return unexpected(error_ahead(peek() ? text::kInvalidNumber : text::kEofWhileParsingValue));
    }
  }
  if (peek() == 'e' || peek() == 'E') {
    fractional = true;
    ++index_;
    if (peek() == '+' || peek() == '-') ++index_;
    const auto c = next_byte();
    if (!c) return unexpected(error_here(text::kEofWhileParsingValue));
    if (!is_digit(*c)) return unexpected(error_here(text::kInvalidNumber));
    while (auto d = peek()) {
      if (!is_digit(*d)) break;
      ++index_;
    }
  }

  const char* begin = bytes_.data() + digits_start;
  if (!fractional) {
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(begin, bytes_.data() + integer_end, magnitude);
    if (ec == std::errc()) {
      // "-0" is the integer 0.
      if (positive || magnitude == 0) return Json(magnitude);
      if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
        return Json(static_cast<std::int64_t>(0 - magnitude));
      }
    }
    // Beyond the 64-bit kinds it is still an integer, kept as written.
    std::string text = positive ? "" : "-";
    text.append(begin, bytes_.data() + integer_end);
    return Json(Json::WideInteger{std::move(text)});
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(begin, bytes_.data() + index_, value);
  if (ec == std::errc::result_out_of_range) {
    // Leaves the value untouched: tell overflow from underflow by the magnitude strtod reports.
    value = std::strtod(std::string(begin, end).c_str(), nullptr);
  }
  if (std::isinf(value)) return unexpected(error_here(text::kNumberOutOfRange));
  return Json(positive ? value : -value);
}

ReadResult<unsigned> JsonScanner::read_hex4() {
  if (bytes_.size() - index_ < 4) {
    index_ = bytes_.size();
    return unexpected(error_here(text::kEofWhileParsingString));
  }
  unsigned value = 0;
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(bytes_[index_++]);
    value <<= 4;
    if (is_digit(c)) {
      value |= c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value |= c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      value |= c - 'A' + 10;
    } else {
      valid = false;
    }
  }
  if (!valid) return unexpected(error_here(text::kInvalidEscape));
  return value;
}

ReadFailure JsonScanner::read_unicode_escape(std::string& out) {
  auto first = read_hex4();
  if (!first) return first.error();
  const unsigned n1 = *first;
  if (n1 >= 0xdc00 && n1 <= 0xdfff) return error_here(text::kLoneLeadingSurrogate);
  if (n1 < 0xd800 || n1 > 0xdbff) {
    append_utf8(out, n1);
    return std::nullopt;
  }
  // A leading surrogate must be followed by an escaped trailing one.
  for (const unsigned char expected : {'\\', 'u'}) {
    const auto c = peek();
    if (!c) return error_here(text::kEofWhileParsingString);
    ++index_;
    if (*c != expected) return error_here(text::kUnexpectedEndOfHexEscape);
  }
  auto second = read_hex4();
  if (!second) return second.error();
  const unsigned n2 = *second;
  if (n2 < 0xdc00 || n2 > 0xdfff) return error_here(text::kLoneLeadingSurrogate);
  append_utf8(out, (((n1 - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000);
  return std::nullopt;
}

ReadFailure JsonScanner::read_escape(std::string& out) {
  const auto c = next_byte();
  if (!c) return error_here(text::kEofWhileParsingString);
  switch (*c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '/': out += '/'; break;
    case 'b': out += '\b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'u': return read_unicode_escape(out);
    default: return error_here(text::kInvalidEscape);
  }
  return std::nullopt;
}

// After the opening quote.
ReadResult<std::string> JsonScanner::read_string_body() {
  std::string out;
  while (true) {
    const std::size_t start = index_;
    while (index_ < bytes_.size()) {
      const auto c = static_cast<unsigned char>(bytes_[index_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++index_;
    }
    out.append(bytes_.substr(start, index_ - start));
    const auto c = next_byte();
    if (!c) return unexpected(error_here(text::kEofWhileParsingString));
    if (*c == '"') break;
    if (*c == '\\') {
      if (auto failure = read_escape(out)) return unexpected(std::move(*failure));
      continue;
    }
    return unexpected(error_here(text::kControlCharacter));
  }
  if (!is_valid_utf8(out)) return unexpected(error_here(text::kInvalidUnicodeCodePoint));
  return out;
}

ReadFailure JsonScanner::enter_nesting() {
  if (--remaining_depth_ == 0) return error_ahead(text::kRecursionLimitExceeded);
  return std::nullopt;
}

// The byte that starts the next item of an array or object, after its separating comma; nullopt at the
// closing bracket (left unread).
ReadResult<std::optional<unsigned char>> JsonScanner::next_item(bool& first, unsigned char close,
                                                                 std::string_view eof_message,
                                                                 std::string_view separator_message) {
  auto c = skip_whitespace();
  if (!c) return unexpected(error_ahead(eof_message));
  if (*c == close) return std::optional<unsigned char>();
  if (*c == ',' && !first) {
    ++index_;
    c = skip_whitespace();
  } else if (first) {
    first = false;
  } else {
    return unexpected(error_ahead(separator_message));
  }
  if (!c) return unexpected(error_ahead(text::kEofWhileParsingValue));
  if (*c == close) return unexpected(error_ahead(text::kTrailingComma));
  return c;
}

ReadResult<bool> JsonScanner::next_element(bool& first) {
  auto item = next_item(first, ']', text::kEofWhileParsingList, text::kExpectedListCommaOrEnd);
  if (!item) return unexpected(std::move(item).error());
  return item->has_value();
}

ReadResult<std::optional<std::string>> JsonScanner::next_key(bool& first) {
  auto item = next_item(first, '}', text::kEofWhileParsingObject, text::kExpectedObjectCommaOrEnd);
  if (!item) return unexpected(std::move(item).error());
  if (!*item) return std::optional<std::string>();
  if (**item != '"') return unexpected(error_ahead(text::kKeyMustBeAString));
  ++index_;
  auto key = read_string_body();
  if (!key) return unexpected(std::move(key).error());
  return std::optional<std::string>(std::move(*key));
}

ReadFailure JsonScanner::read_colon() {
  const auto c = skip_whitespace();
  if (!c) return error_ahead(text::kEofWhileParsingObject);
  if (*c != ':') return error_ahead(text::kExpectedColon);
  ++index_;
  return std::nullopt;
}

ReadFailure JsonScanner::end_array() {
  const auto c = skip_whitespace();
  if (!c) return error_ahead(text::kEofWhileParsingList);
  if (*c == ']') {
    ++index_;
    return std::nullopt;
  }
  if (*c == ',') {
    ++index_;
    return error_ahead(skip_whitespace() == ']' ? text::kTrailingComma : text::kTrailingCharacters);
  }
  return error_ahead(text::kTrailingCharacters);
}

ReadFailure JsonScanner::end_object() {
  const auto c = skip_whitespace();
  if (!c) return error_ahead(text::kEofWhileParsingObject);
  if (*c == '}') {
    ++index_;
    return std::nullopt;
  }
  return error_ahead(*c == ',' ? text::kTrailingComma : text::kTrailingCharacters);
}

ReadFailure JsonScanner::end_of_input() {
  if (skip_whitespace()) return error_ahead(text::kTrailingCharacters);
  return std::nullopt;
}

ReadResult<Json> JsonScanner::read_array() {
  Json::Array items;
  bool first = true;
  while (true) {
    auto more = next_element(first);
    if (!more) return unexpected(std::move(more).error());
    if (!*more) break;
    auto item = read_value();
    if (!item) return item;
    items.push_back(std::move(*item));
  }
  return Json(std::move(items));
}

ReadResult<Json> JsonScanner::read_object() {
  Json::Object members;
  bool first = true;
  while (true) {
    auto key = next_key(first);
    if (!key) return unexpected(std::move(key).error());
    if (!*key) break;
    if (members.contains(**key)) {
      // A repeated name would silently drop one of the two values.
      skip_whitespace();
      return unexpected(error_here(text::duplicate_field(**key)));
    }
    if (auto failure = read_colon()) return unexpected(std::move(*failure));
    auto member = read_value();
    if (!member) return member;
    members.emplace(std::move(**key), std::move(*member));
  }
  return Json(std::move(members));
}

ReadResult<Json> JsonScanner::read_value() {
  const auto c = skip_whitespace();
  if (!c) return unexpected(error_ahead(text::kEofWhileParsingValue));
  switch (*c) {
    case 'n':
      ++index_;
      if (auto failure = read_ident("ull")) return unexpected(std::move(*failure));
      return Json();
    case 't':
      ++index_;
      if (auto failure = read_ident("rue")) return unexpected(std::move(*failure));
      return Json(true);
    case 'f':
      ++index_;
      if (auto failure = read_ident("alse")) return unexpected(std::move(*failure));
      return Json(false);
    case '-':
      ++index_;
      return read_number(false);
    case '"': {
      ++index_;
      auto s = read_string_body();
      if (!s) return unexpected(std::move(s).error());
      return Json(std::move(*s));
    }
    case '[':
    case '{': {
      if (auto failure = enter_nesting()) return unexpected(std::move(*failure));
      ++index_;
      auto value = *c == '[' ? read_array() : read_object();
      auto end = *c == '[' ? end_array() : end_object();
      leave_nesting();
      if (!value) return value;
      if (end) return unexpected(std::move(*end));
      return value;
    }
    default:
      if (is_digit(*c)) return read_number(true);
      return unexpected(error_ahead(text::kExpectedValue));
  }
}

ReadError JsonScanner::invalid_type_here(std::string_view expected) {
  const auto c = peek().value_or(0);
  std::string found;
  if (c == '[') {
    found = "sequence";
  } else if (c == '{') {
    found = "map";
  } else if (c == 'n' || c == 't' || c == 'f' || c == '-' || c == '"' || is_digit(c)) {
    auto value = read_value();
    if (!value) return std::move(value).error();
    found = text::found(*value);
  } else {
    return error_ahead(text::kExpectedValue);
  }
  return error_here(text::invalid_type(found, expected));
}

ReadResult<std::string> JsonScanner::read_string(std::string_view expected) {
  const auto c = skip_whitespace();
  if (!c) return unexpected(error_ahead(text::kEofWhileParsingValue));
  if (*c != '"') return unexpected(invalid_type_here(expected));
  ++index_;
  return read_string_body();
}

ReadResult<Json> parse_json(std::string_view text) {
  JsonScanner scanner(text);
  auto value = scanner.read_value();
  if (!value) return value;
  if (auto failure = scanner.end_of_input()) return unexpected(std::move(*failure));
  return value;
}

}  // namespace halvix

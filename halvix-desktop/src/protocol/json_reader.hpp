// The host's JSON reader. It reads bytes (a request line) and reports failures with the fixed texts callers
// see inside error messages, positioned by line and 1-based column of the point where reading stopped.
// Arrays and objects nest at most 127 levels; a member name given twice in one object is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/reader_error.hpp"

namespace halvix {

template <class T>
using ReadResult = Expected<T, ReadError>;
using ReadFailure = std::optional<ReadError>;

// Reads one whole JSON document; only whitespace may follow the value.
ReadResult<Json> parse_json(std::string_view text);

// The scanner behind the readers; record readers that read straight from the bytes drive it member by member.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view bytes) : bytes_(bytes) {}

  // Skips whitespace and returns the next byte without taking it.
  std::optional<unsigned char> skip_whitespace();
  std::optional<unsigned char> peek() const;
  void eat() { ++index_; }

  // An error positioned where reading stopped, or one byte further (at the byte that was looked at).
  ReadError error_here(std::string_view message) const;
  ReadError error_ahead(std::string_view message) const;
  // Gives an error without a position the position where reading stopped.
  ReadError with_position(ReadError error) const;

  ReadResult<Json> read_value();
  // A string value; anything else is an "invalid type" error naming `expected`.
  ReadResult<std::string> read_string(std::string_view expected);
  // Reads the value at hand (consuming scalars) and reports it as not what was expected.
  ReadError invalid_type_here(std::string_view expected);

  // One nesting level more; fails at the 128th.
  ReadFailure enter_nesting();
  void leave_nesting() { ++remaining_depth_; }

  // Array and object walking. Each returns whether another element or member follows.
  ReadResult<bool> next_element(bool& first);
  ReadResult<std::optional<std::string>> next_key(bool& first);
  ReadFailure read_colon();
  ReadFailure end_array();
  ReadFailure end_object();
  // Only whitespace may remain.
  ReadFailure end_of_input();

 private:
  struct Position {
    std::size_t line, column;
  };
  Position position_of(std::size_t index) const;
  std::optional<unsigned char> next_byte();
  ReadFailure read_ident(std::string_view rest);
  ReadResult<Json> read_number(bool positive);
  ReadResult<std::string> read_string_body();
  ReadFailure read_escape(std::string& out);
  ReadFailure read_unicode_escape(std::string& out);
  ReadResult<unsigned> read_hex4();
  ReadResult<std::optional<unsigned char>> next_item(bool& first, unsigned char close, std::string_view eof_message,
                                                     std::string_view separator_message);
  ReadResult<Json> read_array();
  ReadResult<Json> read_object();

  std::string_view bytes_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
};

}  // namespace halvix

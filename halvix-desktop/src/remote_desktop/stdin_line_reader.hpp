#pragma once
// The process-wide buffered reader of standard input in remote-desktop mode. The signal reader and the stop
// watcher both read through it, so bytes that arrived behind the signal line stay buffered for the watcher.
#include <cstddef>
#include <string>

namespace halvix {

// The longest line the mode accepts, newline included; one more byte is read to tell an over-long line.
inline constexpr std::size_t kMaxSignalLineBytes = 65536;

struct BoundedLine {
  enum class Kind { line, too_long, read_error };
  Kind kind = Kind::line;
  // The bytes read, newline included when one was found; empty at end of input.
  std::string bytes;
};

// Takes the reader's lock and reads up to and including the first newline, never more than
// kMaxSignalLineBytes + 1 bytes; end of input (also a closed descriptor) ends the line. Interrupted reads
// are retried. The lock is released on return.
BoundedLine read_bounded_stdin_line();

}  // namespace halvix

#pragma once
// The process-wide buffered reader of standard input in remote-desktop mode. The signal reader and the stop
// watcher both read through it, so bytes that arrived behind the signal line stay buffered for the watcher.
#include <cstddef>
#include <string>

namespace halvix {

// The longest line the mode accepts, newline included; one more byte is read to tell an over-long line.
inline constexpr std::size_t kMaxSignalLineBytes = 65536;

struct BoundedLine {
  // `end`: end of input (also a closed descriptor) or a read error, with nothing read.
  enum class Kind { line, too_long, end };
  Kind kind = Kind::line;
  std::string bytes;  // the line, newline included when one was found
};

// Takes the reader's lock and reads up to and including the first newline, never more than
// kMaxSignalLineBytes + 1 bytes. The lock is released on return.
BoundedLine read_bounded_stdin_line();

}  // namespace halvix

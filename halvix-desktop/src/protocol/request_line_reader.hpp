// Reads request lines from a descriptor: bytes up to and including the next line feed, never more than a
// bound, so an over-long line costs at most that much memory.
#pragma once

#include <cstddef>
#include <string>

namespace halvix {

// A request line holds at most 1 MiB, its line feed included.
inline constexpr std::size_t kMaxRequestLineBytes = 1024 * 1024;

class RequestLineReader {
 public:
  enum class Status { line, too_long, end };  // `end`: end of input or a read error

  explicit RequestLineReader(int fd) : fd_(fd) {}

  // Reads at most max_bytes + 1 bytes; more than max_bytes read is `too_long`. A final line without a line
  // feed is a line.
  Status read_line(std::string& line, std::size_t max_bytes = kMaxRequestLineBytes);

  // Whether a whole line is already read in, so that read_line returns it without waiting for input.
  bool line_buffered() const;

 private:
  bool fill();

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace halvix

#include "protocol/request_line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvix {

bool RequestLineReader::fill() {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[65536];
  while (true) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool RequestLineReader::line_buffered() const {
  return std::memchr(buffer_.data() + start_, '\n', buffer_.size() - start_) != nullptr;
}

RequestLineReader::Status RequestLineReader::read_line(std::string& line, std::size_t max_bytes) {
  const std::size_t limit = max_bytes + 1;
  std::size_t scanned = 0;
  bool input_ended = false;
  while (true) {
    const std::size_t available = buffer_.size() - start_;
    const std::size_t window = std::min(available, limit);
    const char* begin = buffer_.data() + start_;
    if (const void* newline = std::memchr(begin + scanned, '\n', window - scanned)) {
      const std::size_t length = static_cast<const char*>(newline) - begin + 1;
      line.assign(begin, length);
      start_ += length;
      return length > max_bytes ? Status::too_long : Status::line;
    }
    scanned = window;
    if (window >= limit) return Status::too_long;
    if (input_ended) {
      if (available == 0) return Status::end;
      line.assign(begin, available);
      start_ += available;
      return Status::line;
    }
    input_ended = !fill();
  }
}

}  // namespace halvix

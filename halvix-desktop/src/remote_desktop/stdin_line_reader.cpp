#include "remote_desktop/stdin_line_reader.hpp"

#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace halvix {
namespace {

class StdinReader {
 public:
  BoundedLine read_line(std::size_t max_bytes) {
    std::lock_guard lock(mutex_);
    BoundedLine result;
    while (true) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos && newline < max_bytes) {
        result.bytes = take(newline + 1);
        break;
      }
      if (buffer_.size() >= max_bytes) {
        result.bytes = take(max_bytes);
        break;
      }
      const auto filled = fill();
      if (filled < 0) {
        result.kind = BoundedLine::Kind::read_error;
        return result;
      }
      if (filled == 0) {
        result.bytes = take(buffer_.size());
        break;
      }
    }
    if (result.bytes.size() > kMaxSignalLineBytes) result.kind = BoundedLine::Kind::too_long;
    return result;
  }

 private:
  std::string take(std::size_t count) {
    std::string head = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return head;
  }

  // Appends what one read delivers; 0 at end of input, -1 on a read error.
  long fill() {
    char chunk[8192];
    while (true) {
      const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (got >= 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return got;
      }
      if (errno == EINTR) continue;
      if (errno == EBADF) return 0;
      return -1;
    }
  }

  std::mutex mutex_;
  std::string buffer_;
};

// Never destroyed: the stop watcher may still block in read() while the process exits.
StdinReader& stdin_reader() {
  static auto* reader = new StdinReader();
  return *reader;
}

}  // namespace

BoundedLine read_bounded_stdin_line() { return stdin_reader().read_line(kMaxSignalLineBytes + 1); }

}  // namespace halvix

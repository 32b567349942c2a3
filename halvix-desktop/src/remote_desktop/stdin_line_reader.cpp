#include "remote_desktop/stdin_line_reader.hpp"

#include <mutex>
#include <unistd.h>

#include "protocol/request_line_reader.hpp"

namespace halvix {
namespace {

struct SharedStdin {
  std::mutex mutex;
  RequestLineReader reader{STDIN_FILENO};
};

// Never destroyed: the stop watcher may still block in read() while the process exits.
SharedStdin& shared_stdin() {
  static auto* shared = new SharedStdin();
  return *shared;
}

}  // namespace

BoundedLine read_bounded_stdin_line() {
  auto& shared = shared_stdin();
  std::lock_guard lock(shared.mutex);
  BoundedLine result;
  switch (shared.reader.read_line(result.bytes, kMaxSignalLineBytes)) {
    case RequestLineReader::Status::line:
      result.kind = BoundedLine::Kind::line;
      break;
    case RequestLineReader::Status::too_long:
      result.kind = BoundedLine::Kind::too_long;
      break;
    case RequestLineReader::Status::end:
      result.kind = BoundedLine::Kind::end;
      break;
  }
  return result;
}

}  // namespace halvix

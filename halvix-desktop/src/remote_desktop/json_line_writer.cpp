#include "remote_desktop/json_line_writer.hpp"

#include <cerrno>
#include <mutex>
#include <string_view>
#include <unistd.h>

#include "protocol/json_writer.hpp"

namespace halvix {
namespace {

std::mutex& stdout_mutex() {
  static auto* mutex = new std::mutex();  // never destroyed: detached threads may still write at exit
  return *mutex;
}

}  // namespace

void write_json_line(const Json& value) {
  std::string line = to_compact_json(value);
  line.push_back('\n');
  std::lock_guard lock(stdout_mutex());
  std::string_view rest = line;
  // Unbuffered writes: once this returns, the line has left the process (there is nothing to flush).
  while (!rest.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace halvix

#include "remote_desktop/json_line_writer.hpp"

#include <unistd.h>

#include <mutex>

#include "protocol/json_writer.hpp"
#include "protocol/write_all.hpp"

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
  // Unbuffered writes: once this returns, the line has left the process (there is nothing to flush).
  write_all(STDOUT_FILENO, line);
}

}  // namespace halvix

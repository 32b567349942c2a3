#include "remote_desktop/stop_watcher.hpp"

#include "remote_desktop/stdin_line_reader.hpp"

namespace halvix {

void watch_stdin_for_stop(StopWriter writer) {
  // Whatever the read brings, the caller wants the session to end.
  (void)read_bounded_stdin_line();
  writer.raise();
}

}  // namespace halvix

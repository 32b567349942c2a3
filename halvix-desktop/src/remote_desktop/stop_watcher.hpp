#pragma once
#include "remote_desktop/stop_flag.hpp"

namespace halvix {

// Body of the stop-watcher thread: waits for one more line on standard input (or its end, or a read
// error) and then raises the stop through its own writer.
void watch_stdin_for_stop(StopWriter writer);

}  // namespace halvix

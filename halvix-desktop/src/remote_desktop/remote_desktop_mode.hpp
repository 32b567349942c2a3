// The "--remote-desktop" mode: one remote-desktop session on standard input and output.
#pragma once

namespace halvix {

// Runs the mode to its end on the calling (worker) thread; the process then exits with status 0.
int run_remote_desktop_mode();

}  // namespace halvix

// The program's thread layout: the main thread owns the application object and runs the run loop in short
// slices, draining the main-thread queue after each; one worker thread serves the requests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvix {

// Returns 0 when the worker ended normally and 1 when it ended through an uncaught failure.
int native_host_main(int argc, char** argv);

// Stops at once unless called on the process's main thread; then creates the shared application object.
void ensure_main_thread_application();
// The worker's body.
void service_worker_main(const std::vector<std::string>& arguments);

// Writes the message to standard error and ends the process with status 1.
[[noreturn]] void fatal_stop(std::string_view message);

}  // namespace halvix

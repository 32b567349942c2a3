// What the request service takes from the platform layer: the clock, the main run loop and this process's
// privacy permissions.
#pragma once

#include <chrono>

namespace halvix::host {

std::chrono::nanoseconds monotonic_now();
std::chrono::nanoseconds wall_now();

void ensure_shared_application();
void run_main_loop_slice(std::chrono::nanoseconds duration);
void wake_main_loop();

bool accessibility_trusted();
bool accessibility_trusted_with_prompt();
bool screen_capture_preflight();
bool screen_capture_request();

}  // namespace halvix::host

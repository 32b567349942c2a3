#pragma once

#include <cstdint>

#include "platform/events.hpp"
#include "platform/sim/desktop.hpp"

namespace plat::sim {

// A keyboard event posted to an application: it arrives after the application's latency, and only when the
// application is frontmost or takes keys in the background. Call with the desktop's lock held.
void post_key(Desktop::Impl& desktop, std::int32_t pid, const KeyboardEvent& event);
// The event arrives: it edits the focused element (text, delete, Command-V pastes the pasteboard as it is now)
// or, for return, presses the default button. Call with the desktop's lock held.
void deliver_key(Desktop::Impl& desktop, std::int32_t pid, const KeyboardEvent& event);

}  // namespace plat::sim

#pragma once

#include <string>

#include "platform/sim/desktop.hpp"

namespace plat::sim {

// Performs an action on an element the way the application would: its configured result, then, on success,
// its reactions and the matching rules. AXRaise on a window element raises the window. Logs it.
// Call with the desktop's lock held.
AxError perform_element_action(Desktop::Impl& desktop, const AxElement& element, const std::string& action);

}  // namespace plat::sim

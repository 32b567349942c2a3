#pragma once

#include <cstdint>
#include <optional>

#include "platform/events.hpp"
#include "platform/sim/desktop.hpp"
#include "state.hpp"

namespace plat::sim {

// The pid owning the frontmost on-screen window under the point.
std::optional<std::int32_t> pid_under_point(const State& state, Point point);
// In applications that take clicks (clickPresses), releasing a single left click presses the deepest pressable
// element under the point in the frontmost window of that application there. Call with the desktop's lock held.
void deliver_mouse(Desktop::Impl& desktop, std::int32_t pid, const MouseEvent& event);
// Scrolling over a scrollable element of the application's frontmost window at the point changes the element's
// numeric AXValue by minus the first wheel (line units count 1 per line, pixel units 1 per 10 pixels).
// Call with the desktop's lock held.
void deliver_scroll(Desktop::Impl& desktop, std::int32_t pid, const ScrollEvent& event);

}  // namespace plat::sim

// Refusing input at a point that another process's window covers: the event would land in the owned window
// while the user sees (and expects clicks into) the window in front.
#pragma once

#include <initializer_list>

#include "platform/geometry.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// FOREIGN_OVERLAY_COVERS_TARGET when a blocking overlay of the target contains any of the points.
ToolFailure check_foreign_overlay(const Target& target, std::initializer_list<plat::Point> points);

}  // namespace halvix

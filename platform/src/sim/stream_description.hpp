#pragma once

#include <optional>
#include <vector>

#include "description_node.hpp"
#include "state.hpp"

// Readers of the description's window-stream parts: a window's motion and the planned stream outcomes.
namespace plat::sim {

// "animated": true | {"untilMs": n}; "streamFrames": "onChange" | "continuous" (members of a window).
WindowMotion parse_window_motion(const DescriptionNode& window);
// capture.stream: [{"startError": text} | {"failAfterMs": n, "error": text}]
std::vector<StreamOutcome> load_stream_outcomes(const std::optional<DescriptionNode>& node);

}  // namespace plat::sim

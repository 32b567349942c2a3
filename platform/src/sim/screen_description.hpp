#pragma once
// What is on screen, written back as a description, so that another process loaded from it sees the same
// screen: on a real desktop every process shares one screen, while each simulated desktop lives in its own
// process. A capture helper started on such a file captures what the writing process showed at that moment.
#include <nlohmann/json.hpp>
#include <string>

#include "description_node.hpp"
#include "state.hpp"

namespace plat::sim {

// Permissions, displays, processes, accessibility trees (attribute values only: no actions, settable flags
// or transforms) and windows with their overlay images. Rules, schedule, planned capture outcomes, faults
// and the pasteboard are left out: a process loaded from it starts from this screen, not this history.
nlohmann::json describe_screen(const State& state);

// Writes one screen file, never replacing or following an existing name; a failed write only loses that screen.
void write_screen_file(const std::string& path, const nlohmann::json& screen);

// A window's `image`: {"width", "height", "rgba": base64 of width * height * 4 bytes}.
nlohmann::json image_json(const Image& image);
Image parse_window_image(const DescriptionNode& node);

}  // namespace plat::sim

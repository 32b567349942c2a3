#pragma once

#include <chrono>
#include <string_view>

#include "state.hpp"

namespace plat::sim {

// Builds the state a description sets up; throws DescriptionError naming the first bad member.
// `wall_now` anchors relative start times ("startedMsAgo").
State load_description(std::string_view text, std::chrono::nanoseconds wall_now);

}  // namespace plat::sim

#pragma once

#include <cstdint>

#include "state.hpp"

namespace plat::sim {

// The application of a live process; nullptr for a process that is gone, a zombie or no application.
AppState* running_app(State& state, std::int32_t pid);

}  // namespace plat::sim

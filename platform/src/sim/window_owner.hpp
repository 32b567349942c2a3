#pragma once

#include <optional>
#include <string>

#include "state.hpp"

namespace plat::sim {

// The owner name the window server shows: the window's own, else its application's, else the executable's name.
std::optional<std::string> window_owner_name(const State& state, const WindowState& window);
// Windows of hidden applications are off screen.
bool window_on_screen(const State& state, const WindowState& window);

}  // namespace plat::sim

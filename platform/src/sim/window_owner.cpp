#include "window_owner.hpp"

namespace plat::sim {

std::optional<std::string> window_owner_name(const State& state, const WindowState& window) {
  if (window.owner_name) return window.owner_name;
  auto it = state.processes.find(window.pid);
  if (it == state.processes.end()) return std::nullopt;
  if (it->second.app) return it->second.app->name;
  auto slash = it->second.executable.rfind('/');
  return it->second.executable.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool window_on_screen(const State& state, const WindowState& window) {
  if (!window.on_screen) return false;
  auto it = state.processes.find(window.pid);
  return it == state.processes.end() || !it->second.app || !it->second.app->hidden;
}

}  // namespace plat::sim

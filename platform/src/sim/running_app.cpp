#include "running_app.hpp"

namespace plat::sim {

AppState* running_app(State& state, std::int32_t pid) {
  auto it = state.processes.find(pid);
  if (it == state.processes.end() || it->second.life != Life::alive || !it->second.app) return nullptr;
  return &*it->second.app;
}

}  // namespace plat::sim

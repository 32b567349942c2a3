#include "desktop_impl.hpp"

namespace plat::sim {

std::string SimNotifier::program_path() {
  auto lock = d_.enter();
  return d_.state.notifier_program;
}

}  // namespace plat::sim

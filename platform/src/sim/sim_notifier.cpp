#include "desktop_impl.hpp"

namespace plat::sim {

std::string SimNotifier::program_path() {
  auto lock = d_.enter();
  return d_.state.notifier_program;
}

// Without a notifier program the desktop records the notification in its log.
bool SimNotifier::show(const std::vector<std::string>& arguments) {
  auto lock = d_.enter();
  d_.log("notification", {{"arguments", arguments}});
  return true;
}

}  // namespace plat::sim

#include "support/sim_desktop.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace halvix::test {

SimDesktopFile::SimDesktopFile(const std::string& description) : path_(dir_.path("desktop.json")) {
  std::ofstream file(path_);
  file << description;
  if (!file) throw std::runtime_error("cannot write " + path_);
}

std::int32_t unique_sim_pid(int index) {
  // Real pids stay at or below 4194304; each test process gets 64 pids of its own above that.
  return 4194305 + static_cast<std::int32_t>(getpid()) * 64 + index;
}

}  // namespace halvix::test

#pragma once
// A simulated desktop description in a private file, for the hosts one test starts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace halvix::test {

class SimDesktopFile {
 public:
  explicit SimDesktopFile(const std::string& description);
  // "HALVIX_SIM_DESKTOP=<path>", for a host's environment.
  std::string environment() const { return "HALVIX_SIM_DESKTOP=" + path_; }

 private:
  TempDir dir_;
  std::string path_;
};

// A pid for a simulated process that no real process can have and no other test process running at the
// same time uses (lock files of simulated processes are real and shared): index 0 to 63.
std::int32_t unique_sim_pid(int index);

// Replaces every "{NAME}" in a description template with its value.
std::string fill_template(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace halvix::test

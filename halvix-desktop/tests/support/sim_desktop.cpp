#include "support/sim_desktop.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>

namespace halvix::test {

SimDesktopFile::SimDesktopFile(const std::string& description) : path_(dir_.path("desktop.json")) {
  std::ofstream file(path_);
  file << description;
  if (!file) throw std::runtime_error("cannot write " + path_);
}

namespace {

// Ownership lock files stay behind by design; those of this test's own simulated pids are removed when the
// test process ends, when no host of it can hold them any more.
class LockFileSweeper {
 public:
  void remember(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    pids_.insert(pid);
  }
  ~LockFileSweeper() {
    const std::filesystem::path directory = "/tmp/halvix-native-entities-" + std::to_string(geteuid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      for (std::int32_t pid : pids_) {
        if (name.starts_with(std::to_string(pid) + "-") && name.ends_with(".lock")) {
          std::filesystem::remove(entry.path(), error);
        }
      }
    }
  }

 private:
  std::mutex mutex_;
  std::set<std::int32_t> pids_;
};

LockFileSweeper sweeper;

}  // namespace

std::int32_t unique_sim_pid(int index) {
  // Real pids stay at or below 4194304; each test process gets 64 pids of its own above that.
  const std::int32_t pid = 4194305 + static_cast<std::int32_t>(getpid()) * 64 + index;
  sweeper.remember(pid);
  return pid;
}

std::string fill_template(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

}  // namespace halvix::test

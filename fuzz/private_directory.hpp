#pragma once
// A private temporary directory (mode 0700) for one fuzzing process, removed with everything in it at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace halvix::fuzz {

struct PrivateDirectory {
  explicit PrivateDirectory(const char* name) {
    std::string pattern = std::string("/tmp/halvix-fuzz-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  // Removes what the last input left behind.
  void empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }

  std::string path;
};

}  // namespace halvix::fuzz

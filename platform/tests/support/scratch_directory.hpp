#pragma once
// A fresh private directory (mode 0700) under TMPDIR for one test, removed with everything in it when the test
// ends, so suites that share a TMPDIR neither meet each other's files nor leave their own behind.
#include <filesystem>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};

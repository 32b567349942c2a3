#include "support/HostRunsBundle.h"

#include <fstream>

namespace fs = std::filesystem;

namespace testing_support {

HostRunsBundle::HostRunsBundle(const std::string& hostBody, const BundleOptions& options) : made(options) {
  const fs::path macos = made.launcher().parent_path();
  fs::copy_file(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/halvix-desktop", macos / "halvix-desktop-real");
  std::ofstream(macos / "halvix-desktop") << "#!/bin/sh\necho $$ >> '" << runsFile().string() << "'\n" << hostBody << "\n";
  fs::permissions(macos / "halvix-desktop", fs::perms::owner_all);
}

std::vector<pid_t> HostRunsBundle::hostRuns() const {
  std::vector<pid_t> pids;
  std::ifstream runs(runsFile());
  for (pid_t pid = 0; runs >> pid;) pids.push_back(pid);
  return pids;
}

std::vector<QJsonObject> desktopLog(const fs::path& log, const QString& kind, pid_t process) {
  std::vector<QJsonObject> entries;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const QJsonObject entry = parseJsonLine(line);
    if (entry.value("kind").toString() == kind && entry.value("host").toInteger() == process) entries.push_back(entry);
  }
  return entries;
}

}  // namespace testing_support

#include "support/HostRunsBundle.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace testing_support {

HostRunsBundle::HostRunsBundle(const std::string& hostBody, const BundleOptions& options) : made(options) {
  const fs::path macos = made.launcher().parent_path();
  fs::copy_file(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/halvix-desktop", macos / "halvix-desktop-real");
  // The start time is field 22 of /proc/$$/stat: counted after the command's name (in brackets, which may hold
  // spaces), the twentieth.
  std::ofstream(macos / "halvix-desktop") << "#!/bin/sh\n"
                                             "note() { shift 19; echo \"$$ $1\"; }\n"
                                             "read -r stat < /proc/$$/stat\n"
                                             "note ${stat##*) } >> '" << runsFile().string() << "'\n"
                                          << hostBody << "\n";
  fs::permissions(macos / "halvix-desktop", fs::perms::owner_all);
}

std::uint64_t bootTicksNow() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const std::uint64_t nanosecondsPerTick = 1'000'000'000 / static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  return (static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(now.tv_nsec)) /
         nanosecondsPerTick;
}

std::vector<HostRun> HostRunsBundle::hostRuns() const {
  std::vector<HostRun> found;
  std::ifstream runs(runsFile());
  for (HostRun run; runs >> run.pid >> run.startTicks;) found.push_back(run);
  return found;
}

std::size_t HostRunsBundle::runsStartedAfter(std::uint64_t ticks) const {
  const std::vector<HostRun> runs = hostRuns();
  return std::count_if(runs.begin(), runs.end(), [ticks](const HostRun& run) { return run.startTicks > ticks; });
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

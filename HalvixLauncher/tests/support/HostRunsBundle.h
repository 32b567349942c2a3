#pragma once
// A bundle for the real launcher whose desktop host is a small script that notes each start (its pid and start
// time, one line in host-runs) and then runs `hostBody`; the real host stays beside it as halvix-desktop-real.
// Also reads the simulated desktop's log, which the launcher and the hosts it starts share.
#include "support/TempBundle.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// One start of the host: its pid, and when the launcher forked it in clock ticks since boot (field 22 of
// /proc/<pid>/stat). A script that reaches its note late (a busy machine) still names its fork's time.
struct HostRun {
  pid_t pid = 0;
  std::uint64_t startTicks = 0;
};

// Now, in the same ticks: a host forked before this has a start at or below it, one started above it was forked
// after it.
std::uint64_t bootTicksNow();

struct HostRunsBundle {
  // `hostBody`: shell lines after the note, e.g. exec "$(dirname "$0")/halvix-desktop-real".
  explicit HostRunsBundle(const std::string& hostBody, const BundleOptions& options = {});

  std::filesystem::path runsFile() const { return made.scratch() / "host-runs"; }
  std::vector<HostRun> hostRuns() const;
  // The hosts forked after `ticks` (from bootTicksNow()).
  std::size_t runsStartedAfter(std::uint64_t ticks) const;
  // The fake backend's calls with exactly these arguments.
  int callsOf(const QStringList& arguments) const { return made.callsOf(arguments); }

  TempBundle made;
};

// Runs the real host unchanged.
inline constexpr const char* kRealHost = R"(exec "$(dirname "$0")/halvix-desktop-real")";

// Entries of one kind that one process's simulated desktop logged.
std::vector<QJsonObject> desktopLog(const std::filesystem::path& log, const QString& kind, pid_t process);

}  // namespace testing_support

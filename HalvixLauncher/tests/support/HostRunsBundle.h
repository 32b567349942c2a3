#pragma once
// A bundle for the real launcher whose desktop host is a small script that notes each start (its pid, one line
// in host-runs) and then runs `hostBody`; the real host stays beside it as halvix-desktop-real. Also reads the
// simulated desktop's log, which the launcher and the hosts it starts share.
#include "support/TempBundle.h"

#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct HostRunsBundle {
  // `hostBody`: shell lines after the note, e.g. exec "$(dirname "$0")/halvix-desktop-real".
  explicit HostRunsBundle(const std::string& hostBody, const BundleOptions& options = {});

  std::filesystem::path runsFile() const { return made.scratch() / "host-runs"; }
  std::vector<pid_t> hostRuns() const;
  // The fake backend's calls with exactly these arguments.
  int callsOf(const QStringList& arguments) const { return made.callsOf(arguments); }

  TempBundle made;
};

// Runs the real host unchanged.
inline constexpr const char* kRealHost = R"(exec "$(dirname "$0")/halvix-desktop-real")";

// Entries of one kind that one process's simulated desktop logged.
std::vector<QJsonObject> desktopLog(const std::filesystem::path& log, const QString& kind, pid_t process);

}  // namespace testing_support

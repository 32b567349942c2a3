#pragma once
// Starting halvix-cli: by absolute path with an argument array (never a shell, never PATH), standard input
// from the null device, standard output and standard error both onto one descriptor, nothing else inherited.
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// The child's pid, or none when it could not be started (missing or non-executable program included).
std::optional<pid_t> spawnWithMergedOutput(const std::string& program, const QStringList& arguments, int outputFd);

// Waits for the child to end. Its exit status, or the number of the signal that killed it (never 0 then);
// none when the status cannot be collected.
std::optional<std::int32_t> waitForTerminationStatus(pid_t pid);

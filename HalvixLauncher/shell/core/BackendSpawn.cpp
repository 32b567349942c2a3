#include "shell/core/BackendSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace {

// posix_spawn attributes and file actions that release themselves.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::optional<pid_t> spawnWithMergedOutput(const std::string& program, const QStringList& arguments, int outputFd) {
  // The destination must not sit on 0, 1 or 2 itself, or the dup2 below would keep its close-on-exec flag.
  int destination = outputFd;
  int movedDestination = -1;
  if (destination <= STDERR_FILENO) {
    movedDestination = fcntl(outputFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (movedDestination < 0) return std::nullopt;
    destination = movedDestination;
  }

  std::vector<std::string> argumentStrings{program};
  for (const QString& argument : arguments) argumentStrings.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& argument : argumentStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  // Default signal handling and an empty mask: what the launcher ignores (SIGPIPE) must not leak into the backend.
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, destination, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, destination, STDERR_FILENO);
  // Everything else is close-on-exec already; closing the rest also covers descriptors opened by libraries.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (movedDestination >= 0) close(movedDestination);
  if (error != 0) return std::nullopt;
  return pid;
}

std::optional<std::int32_t> waitForTerminationStatus(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return WTERMSIG(status);
  return std::nullopt;
}

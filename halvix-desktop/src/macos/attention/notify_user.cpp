#include "macos/attention/notify_user.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/platform.hpp"

extern char** environ;

namespace halvix {
namespace {

constexpr auto kNotifierLimit = std::chrono::seconds(3);
constexpr auto kExitPoll = std::chrono::milliseconds(30);

std::vector<std::string> notifier_arguments(const UserNotification& notification) {
  return {"-e",
          "on run argv",
          "-e",
          "display notification (item 1 of argv) with title (item 2 of argv) subtitle (item 3 of argv) sound name "
          "\"Glass\"",
          "-e",
          "end run",
          "--",
          notification.message,
          notification.title,
          notification.subtitle};
}

std::optional<pid_t> spawn_quietly(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return std::nullopt;
  return pid;
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool notify_user(const UserNotification& notification) {
  plat::Platform& platform = plat::current();
  const auto arguments = notifier_arguments(notification);
  const std::string program = platform.notifier().program_path();
  if (program.empty()) return platform.notifier().show(arguments);

  const auto pid = spawn_quietly(program, arguments);
  if (!pid) return false;
  plat::Clock& clock = platform.clock();
  const auto deadline = clock.monotonic_now() + kNotifierLimit;
  while (true) {
    int status = 0;
    const pid_t waited = ::waitpid(*pid, &status, WNOHANG);
    if (waited == *pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (waited < 0 && errno != EINTR) {
      kill_and_reap(*pid);
      return false;
    }
    if (clock.monotonic_now() >= deadline) {
      kill_and_reap(*pid);
      return false;
    }
    clock.sleep_for(kExitPoll);
  }
}

}  // namespace halvix

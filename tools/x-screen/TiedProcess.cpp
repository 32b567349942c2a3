#include "TiedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

pid_t startTiedProcess(std::vector<std::string> arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
  // Everything the child needs is made before the fork: after it only async-signal-safe calls run.
  std::vector<std::string> variables;
  for (char** at = environ; *at; ++at) {
    const char* entry = *at;
    const char* equals = std::strchr(entry, '=');
    const std::string name(entry, equals ? std::size_t(equals - entry) : std::strlen(entry));
    bool replaced = false;
    for (const auto& [changed, value] : environment) replaced = replaced || changed == name;
    if (!replaced) variables.emplace_back(entry);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  const pid_t starter = getpid();
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != starter) _exit(1);
    // The program's start-up chatter is no concern of the caller's.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

void endTiedProcess(pid_t process) {
  if (process <= 0) return;
  kill(process, SIGTERM);
  waitpid(process, nullptr, 0);
}

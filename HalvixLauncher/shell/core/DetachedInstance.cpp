#include "shell/core/DetachedInstance.h"

#include <QFile>

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execInChild(const char* program, char* const* argv, int errorPipe) {
  const int null = open("/dev/null", O_RDWR);
  if (null < 0) {
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
  }
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  // Everything else closes, except the error pipe, which closes itself on exec.
  const int reportFd = fcntl(errorPipe, F_DUPFD_CLOEXEC, 3);
  for (int fd = 3; fd < 65536; ++fd) {
    if (fd != reportFd) close(fd);
  }
  execv(program, argv);
  const int error = errno;
  (void)!write(reportFd, &error, sizeof error);
  _exit(127);
}

}  // namespace

bool startDetachedInstance(const QString& executable, const QStringList& arguments) {
  if (!executable.startsWith(u'/')) return false;
  std::vector<std::string> words{QFile::encodeName(executable).toStdString()};
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t middle = fork();
  if (middle < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (middle == 0) {
    close(pipeFds[0]);
    setsid();
    const pid_t instance = fork();
    if (instance < 0) {
      const int error = errno;
      (void)!write(pipeFds[1], &error, sizeof error);
      _exit(127);
    }
    if (instance == 0) execInChild(argv.front(), argv.data(), pipeFds[1]);
    _exit(0);
  }
  close(pipeFds[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word once the new program runs; an errno arrives when it could not.
  int error = 0;
  ssize_t got;
  do {
    got = read(pipeFds[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(pipeFds[0]);
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

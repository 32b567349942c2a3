#include "settings/core/WakeTool.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

bool runWakeTool(const QString& executable, const QStringList& arguments) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls run.
  const QByteArray path = QFile::encodeName(executable);
  std::vector<QByteArray> storage{path};
  for (const QString& argument : arguments) storage.push_back(argument.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& item : storage) argv.push_back(item.data());
  argv.push_back(nullptr);
  const int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nullDevice < 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    for (int stream = 0; stream < 3; ++stream) {
      if (::dup2(nullDevice, stream) < 0) ::_exit(127);
    }
    ::execv(path.constData(), argv.data());
    ::_exit(127);
  }
  ::close(nullDevice);
  if (child < 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#include "shell/core/QuitHelper.h"

#include "shell/core/BackendSpawn.h"
#include "shell/core/CommandRunner.h"
#include "shell/core/MainQueue.h"

#include <QFile>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

const QByteArray kTargetRequiredLine = QByteArrayLiteral("\nhalvix: APP_CONTROL_TARGET_REQUIRED:");

// Reads what is there now; false at the end of the output.
bool readAvailable(int fd, QuitOutputScan& scan) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      scan.feed(buffer, std::size_t(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

std::int32_t statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
  return 126;
}

// Drains the output until the command has ended (a child it left behind may keep the pipe open: what is
// there then is taken, the rest is not waited for).
void drainUntilEnded(pid_t pid, int fd, std::function<void(std::int32_t, bool)> ended) {
  QuitOutputScan kept;
  std::optional<std::int32_t> status;
  bool open = true;
  while (!status) {
    if (open) {
      pollfd watch{fd, POLLIN, 0};
      if (poll(&watch, 1, 100) > 0) open = readAvailable(fd, kept);
    } else {
      usleep(20000);
    }
    int waitStatus = 0;
    const pid_t done = waitpid(pid, &waitStatus, WNOHANG);
    if (done == pid) status = statusOf(waitStatus);
    if (done < 0 && errno != EINTR) status = 126;
  }
  if (open) readAvailable(fd, kept);
  close(fd);
  const bool succeeded = quitSucceeded(*status, kept);
  postToMainQueue([ended = std::move(ended), status = *status, succeeded] { ended(status, succeeded); });
}

}  // namespace

QStringList quitCommand(std::optional<pid_t> runningOperation) {
  QStringList arguments{QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("quit")};
  if (runningOperation) arguments << QStringLiteral("--wait-for-pid") << QString::number(*runningOperation);
  return arguments;
}

void QuitOutputScan::feed(const char* bytes, std::size_t size) {
  if (found || size == 0) return;
  carry.append(bytes, qsizetype(size));
  if (carry.contains(kTargetRequiredLine)) {
    found = true;
    carry.clear();
    return;
  }
  carry = carry.right(kTargetRequiredLine.size() - 1);
}

bool quitSucceeded(std::int32_t status, const QuitOutputScan& output) { return status == 0 || output.targetRequired(); }

bool startQuitHelper(const AppBundle& bundle, const QStringList& arguments,
                     std::function<void(std::int32_t, bool)> ended) {
  prepareMainQueue();
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const std::optional<pid_t> pid =
      spawnWithMergedOutput(QFile::encodeName(bundledBackendPath(bundle)).toStdString(), arguments, pipeFds[1]);
  close(pipeFds[1]);
  if (!pid) {
    close(pipeFds[0]);
    return false;
  }
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  std::thread(drainUntilEnded, *pid, pipeFds[0], std::move(ended)).detach();
  return true;
}

#include "shell/core/InstanceLock.h"

#include "platform/private_files.hpp"

#include <QFile>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A holder removes the file as it lets go, so a start that was waiting may hold a file no longer there and
// tries again on the one that is; this many times at most.
constexpr int kAttempts = 100;

QString errorText(int errorNumber) { return QString::fromStdString(plat::os_error_text(errorNumber)); }

}  // namespace

InstanceLock::InstanceLock(const QString& socketPath) : path(QFile::encodeName(socketPath + QStringLiteral(".lock"))) {
  for (int attempt = 0; fd < 0; ++attempt) {
    if (attempt == kAttempts) {
      why = QStringLiteral("the lock file beside it keeps being replaced");
      return;
    }
    const plat::PrivateLockFile file = plat::open_private_lock_file(path.toStdString());
    if (!file.ok()) {
      why = QStringLiteral("the lock file beside it cannot be used");
      if (file.error_number != 0) why += QStringLiteral(": ") + errorText(file.error_number);
      return;
    }
    int locked = -1;
    while ((locked = ::flock(file.fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      why = QStringLiteral("the lock file beside it cannot be locked: ") + errorText(errno);
      ::close(file.fd);
      return;
    }
    struct stat held {}, named {};
    if (::fstat(file.fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      fd = file.fd;
    } else {
      ::close(file.fd);
    }
  }
}

InstanceLock::~InstanceLock() {
  if (fd < 0) return;
  ::unlink(path.constData());
  // Unlocked before the close, so a child that inherited the descriptor before its exec holds nothing.
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

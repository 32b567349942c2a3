#pragma once
// The lock file beside the launcher's socket ("<socket>.lock"): a start holds it from asking for a running
// launcher to listening itself, so two starts at the same moment take turns. It is held while this object
// exists and removed with it, so nothing is left behind; the kernel lets it go when the process ends.
#include <QByteArray>
#include <QString>

class InstanceLock {
 public:
  // Waits until the lock is this process's; held() says whether it got it, failure() why not.
  explicit InstanceLock(const QString& socketPath);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool held() const { return fd >= 0; }
  const QString& failure() const { return why; }

 private:
  QByteArray path;
  int fd = -1;
  QString why;
};

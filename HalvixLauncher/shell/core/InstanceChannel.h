#pragma once
// One launcher per user and build: the running launcher listens on a local socket in the user's private
// temporary directory, and a second start asks it to show its main window instead of starting again. The
// socket accepts one message, "show"; anything else is dropped. A socket's path has a length limit: when the
// temporary directory is too long for it, the socket lives in the private directory under /tmp instead.
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // The socket of a build (its bundle identifier) inside the private temporary directory of the user, or the
  // private directory under /tmp when the first would be too long for a socket.
  static QString socketPath(const QString& bundleIdentifier);
  // The longest path a local socket can have here, in bytes.
  static int maximumSocketPathBytes();

  // Asks a running launcher to show its window; true when one took the message.
  static bool askRunningToShow(const QString& socketPath);

  // Starts listening; `onShow` runs on the main thread for each "show". False when the private directory is
  // unusable or the socket cannot be made (the launcher then runs without the channel); `failure` then says
  // why.
  bool listen(const QString& socketPath, std::function<void()> onShow, QString* failure = nullptr);

 private:
  void accept();

  QLocalServer server;
  std::function<void()> showRequested;
};

#include "shell/core/InstanceChannel.h"

#include "platform/private_files.hpp"
#include "shell/core/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kShowMessage[] = "show\n";
constexpr qint64 kMessageBytes = sizeof(kShowMessage) - 1;
constexpr int kConnectMs = 1000;
constexpr int kReplyMs = 2000;
constexpr int kClientReadMs = 2000;

QString errorText(int errorNumber) { return QString::fromStdString(plat::os_error_text(errorNumber)); }

enum class SocketFile { absent, refusing, accepting, unknown };

// What a plain connect to the socket file finds. Only a refused connect means that nobody listens there: a
// listener whose backlog is full, or that is still starting, accepts.
SocketFile probe(const QString& socketPath, int* errorNumber) {
  const QByteArray path = QFile::encodeName(socketPath);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::size_t(path.size()) >= sizeof(address.sun_path)) return SocketFile::unknown;
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *errorNumber = errno;
    return SocketFile::unknown;
  }
  const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  *errorNumber = connected == 0 ? 0 : errno;
  ::close(fd);
  if (connected == 0 || *errorNumber == EAGAIN || *errorNumber == EINPROGRESS) return SocketFile::accepting;
  if (*errorNumber == ECONNREFUSED) return SocketFile::refusing;
  if (*errorNumber == ENOENT) return SocketFile::absent;
  return SocketFile::unknown;
}

}  // namespace

// sun_path holds 108 bytes, and Qt reserves two of them whatever the name: the terminating zero, and on
// Linux a leading zero for names in the abstract namespace. QLocalServer and QLocalSocket both refuse a path
// of 107 bytes that bind(2) itself would take.
int InstanceChannel::maximumSocketPathBytes() { return int(sizeof(sockaddr_un::sun_path)) - 2; }

QStringList InstanceChannel::socketPlaces(const QString& bundleIdentifier) {
  QString name = bundleIdentifier.isEmpty() ? QStringLiteral("unbundled") : bundleIdentifier;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  const QString file = QStringLiteral("launcher-%1.sock").arg(name);
  const QString inTemporary = QDir(QString::fromStdString(plat::user_temporary_directory())).filePath(file);
  // The user's private directory under /tmp, created and checked like the other one.
  const QString underTmp = QDir(QStringLiteral("/tmp/halvix-%1").arg(geteuid())).filePath(file);
  if (inTemporary == underTmp || QFile::encodeName(inTemporary).size() > maximumSocketPathBytes()) return {underTmp};
  return {inTemporary, underTmp};
}

QString InstanceChannel::socketPath(const QString& bundleIdentifier) { return socketPlaces(bundleIdentifier).first(); }

bool InstanceChannel::askRunningToShow(const QString& socketPath) {
  if (!plat::check_private_directory(QFile::encodeName(QFileInfo(socketPath).path()).toStdString()).ok()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kShowMessage, kMessageBytes);
  if (!socket.waitForBytesWritten(kConnectMs)) return false;
  // The running launcher answers "ok" once it took the message.
  if (!socket.waitForReadyRead(kReplyMs)) return false;
  return socket.readAll().startsWith("ok");
}

InstanceChannel::Start InstanceChannel::askOrListen(const QStringList& places) {
  for (const QString& socketPath : places) {
    switch (takeTurn(socketPath, true)) {
      case Turn::listening:
        return Start::listening;
      case Turn::anotherLauncherAnswers:
        return Start::anotherLauncherAnswers;
      case Turn::failed:
        break;
    }
  }
  return Start::withoutChannel;
}

bool InstanceChannel::listen(const QString& socketPath) {
  switch (takeTurn(socketPath, false)) {
    case Turn::listening:
      return true;
    case Turn::anotherLauncherAnswers:
      fail(QStringLiteral("another launcher answers there"));
      return false;
    case Turn::failed:
      return false;
  }
  return false;
}

InstanceChannel::Turn InstanceChannel::takeTurn(const QString& socketPath, bool askFirst) {
  place = socketPath;
  lastFailure.clear();
  const std::string directory = QFile::encodeName(QFileInfo(socketPath).path()).toStdString();
  const plat::PrivateDirectoryCheck check = plat::ensure_private_directory(directory);
  if (!check.ok()) {
    QString why = QStringLiteral("the directory %1 is not private to this user").arg(QString::fromStdString(directory));
    if (check.error_number != 0) why += QStringLiteral(": ") + errorText(check.error_number);
    fail(why);
    return Turn::failed;
  }
  const InstanceLock lock(socketPath);
  if (!lock.held()) {
    fail(lock.failure());
    return Turn::failed;
  }
  if (askFirst && askRunningToShow(socketPath)) return Turn::anotherLauncherAnswers;
  return listenWhileLocked();
}

InstanceChannel::Turn InstanceChannel::listenWhileLocked() {
  // QLocalServer makes its socket aside and renames it into place, which would silently take the name from a
  // launcher listening there: so what is there is judged first.
  int errorNumber = 0;
  switch (probe(place, &errorNumber)) {
    case SocketFile::accepting:
      // A launcher listens there, though it did not answer the ask (it may still be starting): it is the one.
      return Turn::anotherLauncherAnswers;
    case SocketFile::refusing:
      // Left behind by a launcher that ended without removing it.
      if (!QFile::remove(place)) {
        fail(QStringLiteral("a socket left behind there cannot be removed"));
        return Turn::failed;
      }
      break;
    case SocketFile::absent:
      break;
    case SocketFile::unknown:
      fail(QStringLiteral("what is there cannot be judged: ") + errorText(errorNumber));
      return Turn::failed;
  }
  server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server.listen(place)) {
    fail(server.errorString());
    return Turn::failed;
  }
  connect(&server, &QLocalServer::newConnection, this, &InstanceChannel::accept, Qt::UniqueConnection);
  return Turn::listening;
}

void InstanceChannel::fail(const QString& why) { lastFailure = why; }

void InstanceChannel::accept() {
  while (QLocalSocket* socket = server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never completes its message is dropped.
    QTimer::singleShot(kClientReadMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < kMessageBytes) return;
      const QByteArray message = socket->read(kMessageBytes + 1);
      if (message == QByteArray(kShowMessage, kMessageBytes)) {
        socket->write("ok\n");
        socket->flush();
        // Before the launcher set a handler it has not shown its window yet, and shows it at its start.
        if (showRequested) showRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

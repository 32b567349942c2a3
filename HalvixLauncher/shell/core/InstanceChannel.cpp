#include "shell/core/InstanceChannel.h"

#include "platform/private_files.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kShowMessage[] = "show\n";
constexpr qint64 kMessageBytes = sizeof(kShowMessage) - 1;
constexpr int kConnectMs = 1000;
constexpr int kReplyMs = 2000;
constexpr int kClientReadMs = 2000;

}  // namespace

int InstanceChannel::maximumSocketPathBytes() { return int(sizeof(sockaddr_un::sun_path)) - 1; }

QString InstanceChannel::socketPath(const QString& bundleIdentifier) {
  QString name = bundleIdentifier.isEmpty() ? QStringLiteral("unbundled") : bundleIdentifier;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  const QString file = QStringLiteral("launcher-%1.sock").arg(name);
  const QString path = QDir(QString::fromStdString(plat::user_temporary_directory())).filePath(file);
  if (QFile::encodeName(path).size() <= maximumSocketPathBytes()) return path;
  // Too long for a socket: the user's private directory under /tmp, created and checked like the other one.
  return QDir(QStringLiteral("/tmp/halvix-%1").arg(geteuid())).filePath(file);
}

bool InstanceChannel::askRunningToShow(const QString& socketPath) {
  if (!plat::check_private_directory(QFileInfo(socketPath).path().toStdString()).ok()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kShowMessage, kMessageBytes);
  if (!socket.waitForBytesWritten(kConnectMs)) return false;
  // The running launcher answers "ok" once it took the message, so a socket left behind by a crashed one is
  // not mistaken for a live launcher.
  if (!socket.waitForReadyRead(kReplyMs)) return false;
  return socket.readAll().startsWith("ok");
}

bool InstanceChannel::listen(const QString& socketPath, std::function<void()> onShow, QString* failure) {
  const std::string directory = QFile::encodeName(QFileInfo(socketPath).path()).toStdString();
  const plat::PrivateDirectoryCheck check = plat::ensure_private_directory(directory);
  if (!check.ok()) {
    if (failure) {
      *failure = QStringLiteral("the directory %1 is not private to this user").arg(QString::fromStdString(directory));
      if (check.error_number != 0)
        *failure += QStringLiteral(": ") + QString::fromStdString(plat::os_error_text(check.error_number));
    }
    return false;
  }
  showRequested = std::move(onShow);
  server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server.listen(socketPath)) {
    // Nobody answered on it (askRunningToShow came first), so what is there is left over from a launcher that
    // ended without removing it.
    QLocalServer::removeServer(socketPath);
    if (!server.listen(socketPath)) {
      if (failure) *failure = server.errorString();
      return false;
    }
  }
  connect(&server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
  return true;
}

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
        if (showRequested) showRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

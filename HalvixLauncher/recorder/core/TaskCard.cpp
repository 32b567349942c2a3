#include "recorder/core/TaskCard.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

TaskCardVerdict evaluateTaskCard(const QByteArray& contents, const QString& taskSessionId) {
  if (contents.size() > kMaximumTaskCardBytes) return TaskCardVerdict::unavailable;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return TaskCardVerdict::unavailable;
  const QJsonObject card = document.object();
  const QJsonValue session = card.value(QStringLiteral("taskSessionId"));
  const QJsonValue status = card.value(QStringLiteral("status"));
  if (!session.isString() || session.toString() != taskSessionId || !status.isString()) {
    return TaskCardVerdict::unavailable;
  }
  const QString text = status.toString();
  if (text == QStringLiteral("进行中")) return TaskCardVerdict::running;
  if (text == QStringLiteral("完成") || text == QStringLiteral("放弃")) return TaskCardVerdict::finished;
  return TaskCardVerdict::unavailable;
}

std::optional<QByteArray> readTaskCard(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<QByteArray> contents;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaximumTaskCardBytes) {
    QByteArray bytes;
    char chunk[8192];
    bool failed = false;
    while (bytes.size() <= kMaximumTaskCardBytes) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed = true;
        break;
      }
      if (got == 0) break;
      bytes.append(chunk, got);
    }
    if (!failed && bytes.size() <= kMaximumTaskCardBytes) contents = std::move(bytes);
  }
  ::close(fd);
  return contents;
}

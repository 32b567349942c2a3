#include "recorder/core/RecordingReceipt.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

QString RecordingReceipt::status() const { return complete ? QStringLiteral("complete") : QStringLiteral("failed"); }

QByteArray RecordingReceipt::toJson() const {
  QJsonObject receipt{
      {QStringLiteral("version"), 1},
      {QStringLiteral("status"), status()},
      {QStringLiteral("reason"), reason},
      {QStringLiteral("frames"), frames},
      {QStringLiteral("bytes"), bytes},
      {QStringLiteral("endedAt"), endedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))},
      {QStringLiteral("error"), error ? QJsonValue(*error) : QJsonValue(QJsonValue::Null)},
  };
  return QJsonDocument(receipt).toJson(QJsonDocument::Compact);
}

namespace {

bool writeAll(int fd, const QByteArray& contents) {
  qsizetype written = 0;
  while (written < contents.size()) {
    const ssize_t result = ::write(fd, contents.constData() + written, static_cast<size_t>(contents.size() - written));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return false;
    written += result;
  }
  return true;
}

}  // namespace

bool replaceFileAtomically(const QByteArray& path, const QByteArray& contents) {
  QByteArray temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.constData(), path.constData()) == 0) return true;
  ::unlink(temporary.constData());
  return false;
}

#include "recorder/core/RecorderCommand.h"

#include "recorder/core/RecorderArguments.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kMaximumSnapshotIdLength = 64;
}

std::optional<RecorderCommand> parseRecorderCommand(const QByteArray& line) {
  if (line == "stop") return RecorderCommand{RecorderCommand::Kind::stop, {}};
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  const QJsonValue action = object.value(QStringLiteral("action"));
  const QJsonValue id = object.value(QStringLiteral("id"));
  if (!action.isString() || action.toString() != QStringLiteral("snapshot") || !id.isString()) return std::nullopt;
  if (characterCount(id.toString()) > kMaximumSnapshotIdLength) return std::nullopt;
  return RecorderCommand{RecorderCommand::Kind::snapshot, id.toString()};
}

RecorderInputBuffer::Accepted RecorderInputBuffer::accept(const QByteArray& chunk) {
  Accepted accepted;
  buffer_.append(chunk);
  if (buffer_.size() > kMaximumBuffered) {
    accepted.overflow = true;
    return accepted;
  }
  for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
    accepted.lines.push_back(buffer_.left(end));
    buffer_.remove(0, end + 1);
  }
  return accepted;
}

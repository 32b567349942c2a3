#pragma once
// The task card the controller keeps beside a recording: whether the task still runs.
#include <QByteArray>
#include <QString>

#include <optional>

enum class TaskCardVerdict { running, finished, unavailable };

inline constexpr qint64 kMaximumTaskCardBytes = 65536;

// The card's meaning for the session `taskSessionId`: "进行中" keeps recording, "完成" and "放弃" end it,
// anything else (not an object, another session, another status) makes it unavailable.
TaskCardVerdict evaluateTaskCard(const QByteArray& contents, const QString& taskSessionId);

// The card's bytes, read without waiting: only a regular file of at most kMaximumTaskCardBytes bytes
// (a FIFO or device there is never read). `path` is the file system's bytes.
std::optional<QByteArray> readTaskCard(const QByteArray& path);

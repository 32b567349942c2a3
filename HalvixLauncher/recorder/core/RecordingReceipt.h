#pragma once
// The receipt a recording leaves at its end, and how it is put in place.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct RecordingReceipt {
  bool complete = false;
  QString reason;
  qint64 frames = 0;
  qint64 bytes = 0;
  QDateTime endedAt;
  std::optional<QString> error;

  QString status() const;
  // Compact JSON with "version" 1 and "endedAt" in UTC to the second ("2026-01-02T03:04:05Z").
  QByteArray toJson() const;
};

// Writes `contents` to a new private file beside `path`, flushes it and renames it over `path`, so a reader
// finds the old file or the whole new one; a symbolic link at `path` is replaced, never followed. `path` is the
// file system's bytes.
bool replaceFileAtomically(const QByteArray& path, const QByteArray& contents);

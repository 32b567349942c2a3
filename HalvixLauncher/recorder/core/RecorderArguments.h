#pragma once
// The recorder's eight command-line arguments and their checks.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

struct RecorderArguments {
  std::int32_t pid = 0;
  QString processStart;  // expected start token of `pid`
  std::uint32_t windowId = 0;
  // The three paths are the caller's bytes, handed to the file system unchanged: a text form could not hold
  // every name a directory may have (bytes that are not UTF-8 would turn into other characters).
  QByteArray outputPath;   // the MP4 video
  QByteArray receiptPath;  // the recording receipt
  double duration = 0;     // seconds
  QByteArray taskCardPath;
  QString taskSessionId;
};

// The arguments (the process's argument bytes after the flag) when all checks pass, in the order: count, pid,
// window number, duration, start token, the three paths, the task session id. Texts are read as UTF-8;
// lengths count user-perceived characters.
std::optional<RecorderArguments> parseRecorderArguments(const QList<QByteArray>& arguments);

// Extended grapheme clusters in `text`.
int characterCount(const QString& text);

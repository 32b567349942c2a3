#pragma once
// The recorder's eight command-line arguments and their checks.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct RecorderArguments {
  std::int32_t pid = 0;
  QString processStart;  // expected start token of `pid`
  std::uint32_t windowId = 0;
  QString outputPath;    // the MP4 video
  QString receiptPath;   // the recording receipt
  double duration = 0;   // seconds
  QString taskCardPath;
  QString taskSessionId;
};

// The arguments when all checks pass, in the order: count, pid, window number, duration, start token,
// the three paths, the task session id. Lengths count user-perceived characters.
std::optional<RecorderArguments> parseRecorderArguments(const QStringList& arguments);

// Extended grapheme clusters in `text`.
int characterCount(const QString& text);

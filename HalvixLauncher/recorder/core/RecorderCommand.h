#pragma once
// Command lines on the recorder's standard input: the buffer that splits them and the parser of one line.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct RecorderCommand {
  enum class Kind { stop, snapshot };
  Kind kind = Kind::stop;
  QString id;  // snapshot requests: the id to answer with
};

// The command a line holds: exactly "stop", or a JSON object with "action" "snapshot" and a string "id" of
// at most 64 characters. Any other line holds none.
std::optional<RecorderCommand> parseRecorderCommand(const QByteArray& line);

// Collects standard-input bytes and cuts them into lines at line feeds (nothing else is trimmed).
class RecorderInputBuffer {
 public:
  static constexpr qsizetype kMaximumBuffered = 16384;

  struct Accepted {
    bool overflow = false;          // more than kMaximumBuffered bytes were waiting: no line is given
    std::vector<QByteArray> lines;  // the complete lines, without their line feeds
  };

  Accepted accept(const QByteArray& chunk);

 private:
  QByteArray buffer_;
};

// The task card beside a recording on any bytes: read from a real file in a private directory as the
// recorder reads it, then judged for a session. The first line of the input is the session id, the rest
// the card. A card of more than the limit is never read.
#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "private_directory.hpp"
#include "recorder/core/TaskCard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const halvix::fuzz::PrivateDirectory directory("task-card");
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype lineEnd = input.indexOf('\n');
  const QString session = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
  const QByteArray card = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

  const QString path = QString::fromStdString(directory.path + "/card.json");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(card) != card.size()) std::abort();
  file.close();

  const auto read = readTaskCard(QFile::encodeName(path));
  if (card.size() > kMaximumTaskCardBytes ? read.has_value() : read != card) {
    std::fprintf(stderr, "the card read back differs from the file\n");
    std::abort();
  }
  evaluateTaskCard(read.value_or(QByteArray()), session);
  return 0;
}

// The recorder's outside texts on any bytes. The first byte chooses the reader: even, its eight command-line
// arguments (the rest cut at zero bytes); odd, its standard input, delivered in chunks whose lengths the
// input's own bytes pick, each line through the command parser.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "recorder/core/RecorderArguments.h"
#include "recorder/core/RecorderCommand.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "recorder input: %s\n", what);
  std::abort();
}

void readArguments(const QByteArray& bytes) {
  const QList<QByteArray> arguments = bytes.split('\0');
  const auto parsed = parseRecorderArguments(arguments);
  if (!parsed) return;
  if (parsed->pid < 2 || parsed->windowId < 1 || !(parsed->duration >= 1 && parsed->duration <= 180))
    fail("a number outside its range accepted");
  for (const QByteArray* path : {&parsed->outputPath, &parsed->receiptPath, &parsed->taskCardPath})
    if (!path->startsWith('/')) fail("a path that is not absolute accepted");
  if (parsed->outputPath != arguments[3] || parsed->receiptPath != arguments[4] || parsed->taskCardPath != arguments[6])
    fail("a path changed on its way");
  if (parsed->taskSessionId.isEmpty()) fail("an empty task session id accepted");
}

void readCommands(const QByteArray& bytes) {
  RecorderInputBuffer buffer;
  QByteArray given, lines;
  qsizetype position = 0;
  while (position < bytes.size()) {
    // The byte at a chunk's start sets its length (1-64); it is part of the chunk.
    const qsizetype length = std::min<qsizetype>(1 + static_cast<std::uint8_t>(bytes[position]) % 64,
                                                 bytes.size() - position);
    const QByteArray chunk = bytes.mid(position, length);
    position += length;
    given += chunk;
    const auto accepted = buffer.accept(chunk);
    if (accepted.overflow) {
      if (given.size() <= RecorderInputBuffer::kMaximumBuffered) fail("overflow below the limit");
      return;
    }
    for (const QByteArray& line : accepted.lines) {
      if (line.contains('\n')) fail("a line with a line feed");
      lines += line + '\n';
      const auto command = parseRecorderCommand(line);
      if (!command) continue;
      if (command->kind == RecorderCommand::Kind::stop && line != "stop") fail("stop read from another line");
      if (command->kind == RecorderCommand::Kind::snapshot && characterCount(command->id) > 64)
        fail("a snapshot id longer than 64 characters");
    }
  }
  if (!given.startsWith(lines)) fail("the lines are not the input in order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (data[0] % 2 == 0) {
    readArguments(rest);
  } else {
    readCommands(rest);
  }
  return 0;
}

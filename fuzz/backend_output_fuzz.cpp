// What the launcher reads from a backend run: the reply object and the error line in the merged output. The
// first byte is the exit status, the rest the output. The code a run ends with is always a code.
#include <QByteArray>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shell/core/CliErrorLine.h"
#include "shell/core/CommandRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const QRegularExpression code_form(QStringLiteral("^[A-Z][A-Z0-9_]{0,79}$"));
  const QByteArray output(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const CommandOutcome outcome = commandOutcome(data[0], output);
  const auto first = firstCliErrorCode(output);
  const bool consistent = code_form.match(outcome.code).hasMatch() &&
                          outcome.code == cliErrorCodeOrUpdateFailed(output) &&
                          (!first || *first == outcome.code);
  if (!consistent) {
    std::fprintf(stderr, "the run ends with code \"%s\"\n", qPrintable(outcome.code));
    std::abort();
  }
  return 0;
}

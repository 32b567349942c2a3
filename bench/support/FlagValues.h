#pragma once
// A benchmark's command line read as "--flag value" pairs after the program's name.
#include <QStringList>

// Hands each pair to `take(flag, value)`, in order; a flag left without a value is ignored.
template <typename Take>
void readFlagValues(const QStringList& arguments, Take take) {
  for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) take(arguments[i], arguments[i + 1]);
}

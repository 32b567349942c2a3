#include "recorder/RunOwnedWindowRecorder.h"

#include <cstdio>
#include <cstdlib>

void runOwnedWindowRecorder(const QStringList& arguments) {
  constexpr int kArgumentCount = 8;
  // Recording itself is not in this build yet: refuse every start as an argument failure, and say why
  // when the count was right.
  if (arguments.size() == kArgumentCount) std::fputs("Halvix owned window recording is not available in this build.\n", stderr);
  std::exit(64);
}

// The entry the launcher's executable calls after loading this module for "--record-owned-window" (its name
// is shell/core/RecorderModule.h's kRecorderModuleEntry).
#include "recorder/RunOwnedWindowRecorder.h"

#include <QStringList>

extern "C" __attribute__((visibility("default"))) void halvix_record_owned_window(int argc, char** argv) {
  QStringList arguments;
  for (int i = 2; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  runOwnedWindowRecorder(arguments);
}

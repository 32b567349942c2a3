// The entry the launcher's executable calls after loading this module for "--record-owned-window" (its name
// is shell/core/RecorderModule.h's kRecorderModuleEntry).
#include "recorder/RunOwnedWindowRecorder.h"

extern "C" __attribute__((visibility("default"))) void halvix_record_owned_window(int argc, char** argv) {
  // As bytes: the recorder's paths go to the file system exactly as given.
  QList<QByteArray> arguments;
  for (int i = 2; i < argc; ++i) arguments.append(QByteArray(argv[i]));
  runOwnedWindowRecorder(arguments);
}

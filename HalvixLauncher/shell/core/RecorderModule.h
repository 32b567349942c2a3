#pragma once
// The recording mode ("--record-owned-window") lives in a module of its own beside the launcher's executable:
// only that mode needs the video encoder and its many libraries, so the desktop application, the bundle check
// and the backend mode start without loading them.
#include <QString>

// The module's file name, in the executable's folder (Contents/MacOS).
inline constexpr char kRecorderModuleFile[] = "HalvixRecorder.so";
// Its one entry: `void halvix_record_owned_window(int argc, char** argv)` takes the process's arguments as
// main received them and ends the process itself.
inline constexpr char kRecorderModuleEntry[] = "halvix_record_owned_window";

// The module beside this executable.
QString recorderModulePath(const QString& executablePath);

// Loads the module and hands the process to its entry, which never returns. Returns only when the module
// cannot be loaded, with the reason.
QString runRecorderModule(const QString& executablePath, int argc, char** argv);

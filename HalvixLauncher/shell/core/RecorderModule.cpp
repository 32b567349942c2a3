#include "shell/core/RecorderModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

QString recorderModulePath(const QString& executablePath) {
  return QFileInfo(executablePath).absoluteDir().filePath(QString::fromLatin1(kRecorderModuleFile));
}

QString runRecorderModule(const QString& executablePath, int argc, char** argv) {
  if (executablePath.isEmpty()) return QStringLiteral("the launcher's own path is unknown");
  // The path comes from the executable's own resolved location, never from the environment.
  void* module = dlopen(QFile::encodeName(recorderModulePath(executablePath)).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return QString::fromLocal8Bit(dlerror());
  using Entry = void (*)(int, char**);
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kRecorderModuleEntry));
  if (!entry) return QString::fromLocal8Bit(dlerror());
  entry(argc, argv);
  return QStringLiteral("the recorder returned");
}

#include "shell/core/UpdatedApplication.h"

#include "shell/core/AppBundle.h"
#include "shell/core/BackgroundStatus.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPlainDirectory(const QString& path) {
  struct stat info {};
  return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isTrustedExecutable(const QString& path) {
  struct stat info {};
  if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (info.st_uid != 0 && info.st_uid != geteuid()) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_mode & S_IXUSR) != 0;
}

}  // namespace

UpdatedApplication checkUpdatedApplication(const QJsonObject& installReply) {
  UpdatedApplication result;
  const std::optional<QString> appPath = jsonString(installReply, QStringLiteral("appPath"));
  const std::optional<QString> version = jsonString(installReply, QStringLiteral("version"));
  if (!appPath || !appPath->startsWith(u'/') || !version) return result;

  result.verdict = UpdatedApplication::Verdict::identityUnconfirmed;
  QString path = *appPath;
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  // A path that "." or ".." would change is not the one the backend should name.
  if (QDir::cleanPath(path) != path || !path.endsWith(QStringLiteral(".app")) || !isPlainDirectory(path)) return result;
  const AppBundle bundle = AppBundle::forExecutable(path + QStringLiteral("/Contents/MacOS/HalvixLauncher"));
  if (bundle.identifier() != QStringLiteral("com.halvix.cli") ||
      bundle.infoString(QStringLiteral("CFBundleShortVersionString")) != *version) {
    return result;
  }
  const QString executable = bundle.filePath(QStringLiteral("Contents/MacOS/HalvixLauncher"));
  if (!isTrustedExecutable(executable)) return result;
  result.verdict = UpdatedApplication::Verdict::open;
  result.bundlePath = path;
  result.executablePath = executable;
  return result;
}

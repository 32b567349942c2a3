#include "shell/core/AppBundle.h"

#include "shell/core/InfoPlist.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString ownExecutablePath() {
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? QString() : QString::fromStdString(target.string());
}

}  // namespace

AppBundle::AppBundle(QString path, QString executablePath)
    : path_(std::move(path)), executablePath_(std::move(executablePath)) {
  if (auto info = InfoPlist::readFile(filePath(QStringLiteral("Contents/Info.plist")))) info_ = std::move(*info);
}

const AppBundle& AppBundle::main() {
  static const AppBundle bundle = forExecutable(ownExecutablePath());
  return bundle;
}

AppBundle AppBundle::forExecutable(const QString& executablePath) {
  if (executablePath.isEmpty()) return AppBundle(QDir::currentPath(), QString());
  QDir folder = QFileInfo(executablePath).absoluteDir();
  if (folder.dirName() == u"MacOS" && folder.cdUp() && folder.dirName() == u"Contents" && folder.cdUp()) {
    return AppBundle(folder.path(), executablePath);
  }
  return AppBundle(QFileInfo(executablePath).absolutePath(), executablePath);
}

std::optional<QString> AppBundle::infoString(const QString& key) const {
  const auto value = info_.constFind(key);
  if (value == info_.constEnd() || value->typeId() != QMetaType::QString) return std::nullopt;
  return value->toString();
}

QString AppBundle::filePath(const QString& relative) const { return path_ + u'/' + relative; }

bool AppBundle::hasResource(const QString& name, const QString& extension) const {
  return QFileInfo(filePath(QStringLiteral("Contents/Resources/") + name + u'.' + extension)).isFile();
}

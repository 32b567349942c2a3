#pragma once
// An application bundle directory "<name>.app" with Contents/Info.plist, Contents/MacOS and Contents/Resources.
#include <QString>
#include <QVariantMap>

#include <optional>

class AppBundle {
 public:
  // The bundle holding this process's executable (read once per process, like the platform's main bundle).
  // An executable outside a Contents/MacOS folder has its own folder as bundle, usually without Info.plist.
  static const AppBundle& main();

  static AppBundle forExecutable(const QString& executablePath);

  // The bundle directory, without a trailing separator.
  const QString& path() const { return path_; }
  // The executable this bundle was found from; empty when unknown.
  const QString& executablePath() const { return executablePath_; }
  // The Info.plist dictionary; empty when the bundle has none or it cannot be read.
  const QVariantMap& info() const { return info_; }

  // An Info.plist value when it is a string.
  std::optional<QString> infoString(const QString& key) const;
  std::optional<QString> identifier() const { return infoString(QStringLiteral("CFBundleIdentifier")); }

  // A path inside the bundle, e.g. "Contents/MacOS/halvix-cli".
  QString filePath(const QString& relative) const;
  bool hasResource(const QString& name, const QString& extension) const;

 private:
  AppBundle(QString path, QString executablePath);

  QString path_;
  QString executablePath_;
  QVariantMap info_;
};

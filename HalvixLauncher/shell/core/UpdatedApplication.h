#pragma once
// Which installed application an update may open: the install reply names it, and only a bundle that is what
// the reply says, with an executable nobody else could have swapped, is started.
#include <QJsonObject>
#include <QString>

struct UpdatedApplication {
  enum class Verdict { open, pathUnconfirmed, identityUnconfirmed };
  Verdict verdict = Verdict::pathUnconfirmed;
  QString bundlePath;
  QString executablePath;
};

// Reads "appPath" and "version" of an install reply and checks the bundle: an absolute path that stays the
// same once "." and ".." are resolved, a directory ending in ".app" whose Info.plist names "com.halvix.cli"
// with that short version, and a Contents/MacOS/HalvixLauncher that is a regular file (not a symbolic link)
// owned by root or this user and not writable by group or others.
UpdatedApplication checkUpdatedApplication(const QJsonObject& installReply);

#include "CallerEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <stdexcept>

namespace {

// Kept as the caller has them wherever the launcher shows: it runs in the caller's language and time zone.
constexpr const char* kKeptEverywhere[] = {"PATH", "LANG", "LC_ALL", "TZ", "XAUTHORITY"};
// Kept on the caller's display: the screen's scale, and what picks the platform theme and tells it the look.
constexpr const char* kCallersDesktop[] = {
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_FONT_DPI",
    "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_SESSION_VERSION", "KDE_FULL_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "GTK_THEME", "DBUS_SESSION_BUS_ADDRESS"};

// The files of a config folder that carry the desktop's look, and nothing else of it.
constexpr const char* kLookFiles[] = {"kdeglobals", "gtk-3.0/settings.ini"};

// A config folder the caller's look is read from, and the one the launcher reads in its place: a copy in the
// private home for the caller's own folders, the same folder for the system's.
struct ConfigFolder {
  QString caller;
  QString demo;
};

bool isWithin(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString cleanPath = QDir::cleanPath(path), cleanFolder = QDir::cleanPath(folder);
  return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

// The caller's config home (none when the caller has neither it nor a home) and the launcher's in its place.
ConfigFolder configHome(const QProcessEnvironment& caller, const QString& home) {
  QString folder = caller.value(QStringLiteral("XDG_CONFIG_HOME"));
  if (folder.isEmpty() && !caller.value(QStringLiteral("HOME")).isEmpty())
    folder = caller.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
  return {folder, home + QStringLiteral("/.config")};
}

// The folders of the caller's XDG_CONFIG_DIRS in the caller's order.
QList<ConfigFolder> systemConfigFolders(const QProcessEnvironment& caller, const QString& home) {
  const QString callerHome = caller.value(QStringLiteral("HOME"));
  const QStringList listed =
      caller.value(QStringLiteral("XDG_CONFIG_DIRS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  QList<ConfigFolder> folders;
  for (qsizetype i = 0; i < listed.size(); ++i) {
    // A desktop may list a folder of the user's own here (the defaults of its look).
    const bool callers = isWithin(listed[i], callerHome);
    folders.append({listed[i], callers ? home + QStringLiteral("/.config-dirs/%1").arg(i) : listed[i]});
  }
  return folders;
}

void keep(const QProcessEnvironment& caller, const char* kept, QProcessEnvironment& environment) {
  const QString name = QString::fromLatin1(kept);
  if (caller.contains(name)) environment.insert(name, caller.value(name));
}

// The desktop's look and the screen's scale as the caller's display has them.
void keepCallersDesktop(const QProcessEnvironment& caller, const QString& home, QProcessEnvironment& environment) {
  for (const char* kept : kCallersDesktop) keep(caller, kept, environment);
  // The private runtime folder would not lead to the caller's session bus, where a desktop portal tells the look.
  const QString callerBus = caller.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/bus");
  if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) &&
      caller.contains(QStringLiteral("XDG_RUNTIME_DIR")) && QFileInfo::exists(callerBus))
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + callerBus);
  if (caller.contains(QStringLiteral("XDG_CONFIG_DIRS"))) {
    QStringList read;
    for (const ConfigFolder& folder : systemConfigFolders(caller, home)) read << folder.demo;
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), read.join(QLatin1Char(':')));
  }
}

}  // namespace

QStringList callersDesktopVariables() {
  QStringList names{QStringLiteral("XDG_CONFIG_DIRS")};
  for (const char* name : kCallersDesktop) names << QString::fromLatin1(name);
  return names;
}

QProcessEnvironment demoLauncherEnvironment(const QProcessEnvironment& caller, const PrivateFolders& folders,
                                            LauncherScreen screen, const QString& display) {
  QProcessEnvironment environment;
  for (const char* kept : kKeptEverywhere) keep(caller, kept, environment);
  if (screen == LauncherScreen::callers) keepCallersDesktop(caller, folders.home, environment);
  const QString callerHome = caller.value(QStringLiteral("HOME"));
  // The caller's display may need the caller's X authority, which the private home no longer leads to.
  const QString callerAuthority = callerHome + QStringLiteral("/.Xauthority");
  if (!environment.contains(QStringLiteral("XAUTHORITY")) && !callerHome.isEmpty() && QFile::exists(callerAuthority))
    environment.insert(QStringLiteral("XAUTHORITY"), callerAuthority);
  environment.insert(QStringLiteral("HOME"), folders.home);
  environment.insert(QStringLiteral("TMPDIR"), folders.temporary);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.temporary);
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

void copyDesktopLook(const QProcessEnvironment& caller, const QString& home) {
  const QList<ConfigFolder> folders = systemConfigFolders(caller, home) << configHome(caller, home);
  for (const ConfigFolder& folder : folders) {
    if (folder.caller.isEmpty() || folder.demo == folder.caller) continue;
    for (const char* name : kLookFiles) {
      const QString source = folder.caller + QLatin1Char('/') + QLatin1String(name);
      if (!QFileInfo(source).isFile()) continue;
      const QString target = folder.demo + QLatin1Char('/') + QLatin1String(name);
      QFile::remove(target);
      if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
        throw std::runtime_error(("cannot copy " + source + " to " + target).toStdString());
    }
  }
}

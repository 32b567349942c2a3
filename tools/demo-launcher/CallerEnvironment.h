#pragma once
// What of the caller's environment reaches the demo's launcher. Wherever it shows, it gets the caller's PATH,
// locale, time zone and X authority. On the caller's display it also gets what a launcher the caller started
// would see of that screen and desktop: the screen's scale (QT_SCALE_FACTOR and its kin) and the desktop's light
// or dark look. Its own files stay in the demo's folders: HOME, TMPDIR and XDG_RUNTIME_DIR are the demo's, and the
// caller's XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME never reach it.
//
// Qt 6.4 on xcb takes the look from its platform theme, which the environment picks (QT_QPA_PLATFORMTHEME, or the
// desktop named by XDG_CURRENT_DESKTOP, DESKTOP_SESSION, KDE_SESSION_VERSION, KDE_FULL_SESSION or
// GNOME_DESKTOP_SESSION_ID). The KDE theme reads its colours from kdeglobals in the config home and each folder of
// XDG_CONFIG_DIRS, key by key; the GTK theme goes dark for GTK_THEME or a gtk-3.0/settings.ini theme named dark
// or preferring dark; the desktop portal's theme asks the session bus. So these variables are kept, and the
// private home gets copies of just those files: the launcher's own settings stay in the private home.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The demo's folders that stand in for the caller's.
struct PrivateFolders {
  QString home;
  QString temporary;  // TMPDIR and XDG_RUNTIME_DIR
};

// Where the demo's launcher shows.
enum class LauncherScreen {
  callers,  // the caller's display, with the caller's scale and desktop look
  demos,    // the demo's own virtual X server: at scale 1 in the light look, as its tour clicks and judges it
};

// The launcher's environment on `display` (as xcb), given the caller's.
QProcessEnvironment demoLauncherEnvironment(const QProcessEnvironment& caller, const PrivateFolders& folders,
                                            LauncherScreen screen, const QString& display);

// The caller's variables that a launcher on the caller's display keeps for its screen's scale and desktop look
// (XDG_CONFIG_DIRS among them, the caller's own folders in it replaced by the private home's copies).
QStringList callersDesktopVariables();

// Copies into `home` the look files of the caller's config home and of the folders of XDG_CONFIG_DIRS inside the
// caller's home, where demoLauncherEnvironment leads the launcher to them. Throws std::runtime_error.
void copyDesktopLook(const QProcessEnvironment& caller, const QString& home);

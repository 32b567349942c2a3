// What of the caller's environment the demo hands its launcher: on the caller's display the screen's scale and
// what gives the desktop's look, on the demo's own virtual screen neither; its home, temporary and runtime folders
// are the demo's wherever it shows, and of the caller's config folders only the look's files reach its home.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "CallerEnvironment.h"

namespace {

const PrivateFolders kFolders{QStringLiteral("/demo/home"), QStringLiteral("/tmp/halvix-demo-x")};

QProcessEnvironment environmentOf(const std::vector<std::pair<QString, QString>>& variables) {
  QProcessEnvironment environment;
  for (const auto& [name, value] : variables) environment.insert(name, value);
  return environment;
}

// A caller on a high-density KDE desktop, with what the launcher must not get beside it.
const QProcessEnvironment kCaller = environmentOf({
    {"HOME", "/home/ana"},
    {"PATH", "/usr/bin:/bin"},
    {"LANG", "zh_CN.UTF-8"},
    {"DISPLAY", ":0"},
    {"QT_QPA_PLATFORM", "wayland"},
    {"QT_SCALE_FACTOR", "2"},
    {"QT_SCREEN_SCALE_FACTORS", "DP-1=2;HDMI-1=1.5"},
    {"QT_ENABLE_HIGHDPI_SCALING", "1"},
    {"QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough"},
    {"QT_FONT_DPI", "144"},
    {"QT_QPA_PLATFORMTHEME", "xdgdesktopportal"},
    {"XDG_CURRENT_DESKTOP", "KDE"},
    {"DESKTOP_SESSION", "plasma"},
    {"KDE_SESSION_VERSION", "5"},
    {"KDE_FULL_SESSION", "true"},
    {"GNOME_DESKTOP_SESSION_ID", "this-is-deprecated"},
    {"GTK_THEME", "Adwaita:dark"},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"},
    {"XDG_CONFIG_DIRS", "/home/ana/.config/kdedefaults:/etc/xdg"},
    {"TMPDIR", "/home/ana/tmp"},
    {"XDG_RUNTIME_DIR", "/run/user/1000"},
    {"XDG_CONFIG_HOME", "/home/ana/.config"},
    {"XDG_DATA_HOME", "/home/ana/.local/share"},
    {"XDG_CACHE_HOME", "/home/ana/.cache"},
    {"XDG_STATE_HOME", "/home/ana/.local/state"},
    {"XDG_DATA_DIRS", "/home/ana/.local/share/flatpak/exports/share:/usr/share"},
    {"QT_STYLE_OVERRIDE", "Windows"},
    {"SSH_AUTH_SOCK", "/run/user/1000/ssh"},
});

// What the launcher gets of kCaller on either screen; none: not set.
struct Expected {
  const char* name;
  std::optional<QString> onCallersDisplay;
  std::optional<QString> onDemosScreen;
};

TEST(DemoLauncherEnvironment, TheCallersDisplayKeepsScaleAndLookTheDemosScreenNeitherAndTheFoldersArePrivate) {
  const QString same;  // a placeholder: the caller's own value
  const Expected table[] = {
      {"PATH", same, same},
      {"LANG", same, same},
      {"QT_SCALE_FACTOR", same, std::nullopt},
      {"QT_SCREEN_SCALE_FACTORS", same, std::nullopt},
      {"QT_ENABLE_HIGHDPI_SCALING", same, std::nullopt},
      {"QT_SCALE_FACTOR_ROUNDING_POLICY", same, std::nullopt},
      {"QT_FONT_DPI", same, std::nullopt},
      {"QT_QPA_PLATFORMTHEME", same, std::nullopt},
      {"XDG_CURRENT_DESKTOP", same, std::nullopt},
      {"DESKTOP_SESSION", same, std::nullopt},
      {"KDE_SESSION_VERSION", same, std::nullopt},
      {"KDE_FULL_SESSION", same, std::nullopt},
      {"GNOME_DESKTOP_SESSION_ID", same, std::nullopt},
      {"GTK_THEME", same, std::nullopt},
      {"DBUS_SESSION_BUS_ADDRESS", same, std::nullopt},
      // The user's own folder of look defaults is read from the private home's copy, the system's where it is.
      {"XDG_CONFIG_DIRS", QStringLiteral("/demo/home/.config-dirs/0:/etc/xdg"), std::nullopt},
      {"HOME", kFolders.home, kFolders.home},
      {"TMPDIR", kFolders.temporary, kFolders.temporary},
      {"XDG_RUNTIME_DIR", kFolders.temporary, kFolders.temporary},
      {"DISPLAY", QStringLiteral(":5"), QStringLiteral(":5")},
      {"QT_QPA_PLATFORM", QStringLiteral("xcb"), QStringLiteral("xcb")},
      {"XDG_CONFIG_HOME", std::nullopt, std::nullopt},
      {"XDG_DATA_HOME", std::nullopt, std::nullopt},
      {"XDG_CACHE_HOME", std::nullopt, std::nullopt},
      {"XDG_STATE_HOME", std::nullopt, std::nullopt},
      {"XDG_DATA_DIRS", std::nullopt, std::nullopt},
      {"QT_STYLE_OVERRIDE", std::nullopt, std::nullopt},
      {"SSH_AUTH_SOCK", std::nullopt, std::nullopt},
  };
  const QProcessEnvironment onCallers =
      demoLauncherEnvironment(kCaller, kFolders, LauncherScreen::callers, QStringLiteral(":5"));
  const QProcessEnvironment onDemos =
      demoLauncherEnvironment(kCaller, kFolders, LauncherScreen::demos, QStringLiteral(":5"));
  const auto expect = [&](const QProcessEnvironment& got, const char* name, const std::optional<QString>& wanted,
                          const char* screen) {
    const QString variable = QString::fromLatin1(name);
    if (!wanted) {
      EXPECT_FALSE(got.contains(variable)) << name << " on " << screen << ": " << got.value(variable).toStdString();
      return;
    }
    const QString value = wanted->isNull() ? kCaller.value(variable) : *wanted;
    EXPECT_EQ(got.value(variable, QStringLiteral("(not set)")), value) << name << " on " << screen;
  };
  QStringList setOnCallers, setOnDemos;
  for (const Expected& each : table) {
    expect(onCallers, each.name, each.onCallersDisplay, "the caller's display");
    expect(onDemos, each.name, each.onDemosScreen, "the demo's screen");
    if (each.onCallersDisplay) setOnCallers << QString::fromLatin1(each.name);
    if (each.onDemosScreen) setOnDemos << QString::fromLatin1(each.name);
  }
  // Nothing beyond the table.
  setOnCallers.sort();
  setOnDemos.sort();
  EXPECT_EQ(onCallers.keys(), setOnCallers);
  EXPECT_EQ(onDemos.keys(), setOnDemos);
}

TEST(DemoLauncherEnvironment, WhereTheCallerHasNoBusAddressItsRuntimeFoldersBusIsNamed) {
  QTemporaryDir runtime;
  QProcessEnvironment caller = environmentOf({{"HOME", "/home/ana"}, {"XDG_RUNTIME_DIR", runtime.path()}});
  const auto bus = [&] {
    return demoLauncherEnvironment(caller, kFolders, LauncherScreen::callers, QStringLiteral(":5"))
        .value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("(not set)"));
  };
  EXPECT_EQ(bus(), QStringLiteral("(not set)"));  // no session bus there
  QFile socket(runtime.filePath(QStringLiteral("bus")));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  EXPECT_EQ(bus(), QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("bus")));
  caller.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:abstract=/tmp/dbus-x"));
  EXPECT_EQ(bus(), QStringLiteral("unix:abstract=/tmp/dbus-x"));
}

class DemoDesktopLook : public ::testing::Test {
 protected:
  void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Every file under the private home, by its path there, with its bytes.
  std::map<QString, QByteArray> privateFiles() {
    std::map<QString, QByteArray> files;
    QDirIterator each(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (each.hasNext()) {
      const QString path = each.next();
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) files[QDir(home.path()).relativeFilePath(path)] = file.readAll();
    }
    return files;
  }

  QTemporaryDir callerHome, system, home;
};

TEST_F(DemoDesktopLook, OnlyTheLookFilesOfTheCallersOwnConfigFoldersReachThePrivateHome) {
  const QString config = callerHome.filePath(QStringLiteral(".config"));
  write(config + "/kdeglobals", "[Colors:Window]\nBackgroundNormal=32,35,38\n");
  write(config + "/gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n");
  // Not the look: the caller's own launcher settings and other files of the folder stay where they are.
  write(config + "/Halvix/HalvixLauncher.ini", "[window]\nwidth=1200\n");
  write(config + "/gtk-3.0/bookmarks", "file:///home/ana/private\n");
  write(config + "/kdedefaults/kdeglobals", "[General]\nColorScheme=BreezeDark\n");
  write(config + "/kdedefaults/plasmarc", "[Theme]\nname=breeze-dark\n");
  write(system.filePath("kdeglobals"), "[General]\nColorScheme=BreezeLight\n");
  const QProcessEnvironment caller = environmentOf(
      {{"HOME", callerHome.path()}, {"XDG_CONFIG_DIRS", config + "/kdedefaults:" + system.path()}});

  copyDesktopLook(caller, home.path());
  const std::map<QString, QByteArray> expected{
      {".config/kdeglobals", "[Colors:Window]\nBackgroundNormal=32,35,38\n"},
      {".config/gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n"},
      {".config-dirs/0/kdeglobals", "[General]\nColorScheme=BreezeDark\n"},
  };
  EXPECT_EQ(privateFiles(), expected);
  // The launcher is led to that copy, and to the system's folder where it is.
  EXPECT_EQ(demoLauncherEnvironment(caller, {home.path(), "/tmp/t"}, LauncherScreen::callers, ":5")
                .value(QStringLiteral("XDG_CONFIG_DIRS")),
            home.filePath(".config-dirs/0") + ":" + system.path());
}

TEST_F(DemoDesktopLook, ACallersConfigHomeElsewhereIsWhereTheLookIsReadFrom) {
  write(callerHome.filePath(".config/kdeglobals"), "[General]\nColorScheme=BreezeLight\n");
  write(system.filePath("kdeglobals"), "[General]\nColorScheme=BreezeDark\n");
  copyDesktopLook(environmentOf({{"HOME", callerHome.path()}, {"XDG_CONFIG_HOME", system.path()}}), home.path());
  const std::map<QString, QByteArray> expected{{".config/kdeglobals", "[General]\nColorScheme=BreezeDark\n"}};
  EXPECT_EQ(privateFiles(), expected);
}

}  // namespace

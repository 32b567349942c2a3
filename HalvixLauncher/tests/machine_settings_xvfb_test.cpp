// The real launcher on an X server (Xvfb, no window manager), worked as a person would with the pointer and keys
// (XTEST), against the fake backend and the simulated desktop:
// - one click on a granted permission row sends the user to System Settings and starts the monitor; a click back
//   in the window ends it, and no check starts after the return's own;
// - a grant that arrives while the permission guide's tile is being dragged, and a second install folder that
//   arrives while the install guide's tile is being dragged, leave a launcher that quits with status 0 on SIGTERM;
// - the Xcode project chooser chooses a project folder typed as a path, and the backend gets it.
// Rows are found on the screen by their names, as a person finds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QScrollArea>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <thread>

#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/SystemColors.h"
#include "support/HostRunsBundle.h"
#include "support/ScreenText.h"

#include "VirtualDisplay.h"
#include "XScreen.h"

namespace fs = std::filesystem;

namespace {

using namespace testing_support;

const QStringList kStatus{"app-control", "--action", "status"};
const QStringList kPrepareInstall{"chrome-extension", "--action", "prepare-install"};
const QString kAllOn = QStringLiteral(R"({"running":true,"desktopEnabled":true,"commandsEnabled":true})");

const char kSettingsRule[] =
    R"({"on": {"openUrl": "x-apple.systempreferences:"}, "do": [{"launch": {"takesFront": true, "process": {
        "pid": 4194700, "executable": "/System/Applications/System Settings.app/Contents/MacOS/System Settings",
        "app": {"name": "System Settings", "bundleId": "com.apple.systempreferences"}}}}]})";

// The fake backend's answers for a paired Mac whose background runs with both capabilities on.
QJsonArray launchAnswers() {
  return {scripted({"pairing-account"}, replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")),
          scripted(kStatus, replyOnly(kAllOn)),
          scripted({"app-control", "--action", "privacy-status"},
                   replyOnly(R"({"enabled":false,"categories":{"passwords":true,"tokens":true,"apiKeys":true,"privateKeys":true}})")),
          scripted({"app-control", "--action", "quit"}, replyOnly("{}"))};
}

class SettingsOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ensureApplication();  // writes the texts looked for, offscreen
    ASSERT_TRUE(display.running() && server.connected()) << "Xvfb did not start";
    home = bundle.made.scratch() / "home";
    fs::create_directories(home / "Documents");
  }

  // Starts the launcher on the desktop `description` (else the built-in one), waits for its window and opens the
  // settings page. `clockScale`: how much faster than real time the desktop's clock runs.
  void start(const std::optional<std::string>& description, QJsonArray answers = {}, double clockScale = 1) {
    QJsonArray commands = launchAnswers();
    for (const QJsonValue& command : answers) commands.prepend(command);
    bundle.made.writeScenario(commands);
    std::vector<EnvChange> env{{"DISPLAY", display.name()},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"XDG_RUNTIME_DIR", bundle.made.tmp().string()},
                               {"HOME", home.string()},
                               {"HALVIX_SIM_LOG", log().string()},
                               {"HALVIX_SIM_CLOCK_SCALE", std::to_string(clockScale)}};
    if (description) {
      std::ofstream(bundle.made.scratch() / "desktop.json") << *description;
      env.push_back({"HALVIX_SIM_DESKTOP", (bundle.made.scratch() / "desktop.json").string()});
    } else {
      env.push_back({"HALVIX_SIM_DESKTOP", std::nullopt});
    }
    launcher = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.made.launcher().string()}, bundle.made.env(env));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = shownFrame(QStringLiteral("Halvix"))).has_value(); }, 60000))
        << "the main window never showed";
    // The launch's own checks first: the pairing account decides whether the page is covered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf(kStatus) >= 1 && !bundle.hostRuns().empty(); }, 60000));
    // Focus by a click on an empty stretch of the title strip (its middle is the title, which opens the main menu).
    server.click(window->topLeft() + QPoint(window->width() * 3 / 4, 20));
    server.pressKeys("ctrl+comma");
    ASSERT_TRUE(waitForText(QStringLiteral("设置"), kitFont(16, KitWeight::semibold), toQColor(FlightTheme::text1.resolve(Appearance::aqua)), page()))
        << "the settings page did not open; see " << (bundle.made.scratch() / "screen.png");
  }

  // The page right of the sidebar, below the title strip.
  QRect page() const { return QRect(window->x() + 220, window->y() + 40, window->width() - 220, window->height() - 40); }

  // The top of a sheet: sheets hang below the title strip, centred on the window.
  QRect sheetTop() const { return QRect(window->center().x() - 200, window->y() + 40, 400, 70); }

  // The share of an image's pixels that are dark.
  static double darkShare(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64;
    return double(dark) / std::max(1, image.width() * image.height());
  }

  // Where the screen shows `text` inside `area` once it does (none after 30 s, the screen then kept as screen.png).
  std::optional<QPoint> waitForText(const QString& text, const QFont& font, const QColor& ink, const QRect& area) {
    std::optional<QPoint> found;
    QImage screen;
    QTest::qWaitFor([&] { return (found = findText(screen = server.grab(), text, font, area, ink)).has_value(); }, 30000);
    if (!found) screen.save(QString::fromStdString((bundle.made.scratch() / "screen.png").string()));
    return found;
  }

  // Clicks the settings row with this name, scrolling the page down until it shows.
  void clickRow(const QString& name) {
    const auto rowIn = [&](const QImage& screen) {
      return findText(screen, name, kitFont(13, KitWeight::medium), page(), toQColor(SystemColors::label.resolve(Appearance::aqua)));
    };
    for (int attempt = 0; attempt < 30; ++attempt) {
      const QImage screen = grabScreen();
      const std::optional<QPoint> found = rowIn(screen);
      // Found at the same place in the next look too: the page holds still there.
      if (found && rowIn(server.grab()) == found) {
        server.click(*found);
        return;
      }
      if (found) continue;
      // One notch at a time, so that once the page shows something else no scroll is still to come; the pointer in
      // the margin left of the rows, where hovering changes nothing.
      server.scrollDown(QPoint(page().left() + 8, page().center().y()), 1);
      QTest::qWaitFor([&] { return server.grab().copy(page()) != screen.copy(page()); }, 5000);
    }
    ADD_FAILURE() << "no row " << name.toStdString() << " on the screen; see " << (bundle.made.scratch() / "screen.png");
  }

  // Presses the left button on a guide's tile and moves by `by` in two steps, the first past the drag distance;
  // the drag runs until releaseButton.
  void startDrag(QPoint tile, QPoint by) {
    server.pressButton(tile);
    server.movePointer(tile + QPoint(8, -8));
    server.movePointer(tile + by);
  }

  // Whether the launcher shows a drag's image (a pop-up window that follows the pointer while a drag runs).
  bool dragShown() const {
    for (const XWindow& shown : server.shownWindowsOf(launcher->pid()))
      if (shown.popup) return true;
    return false;
  }

  // The launcher quits on SIGTERM (its backend's quit answers) and ends with status 0.
  void expectCleanQuit() {
    ASSERT_TRUE(launcher->stillRunningAfter(std::chrono::milliseconds(200))) << "the launcher ended early";
    kill(launcher->pid(), SIGTERM);
    const ProcessResult result = launcher->finish(std::chrono::seconds(60));
    EXPECT_TRUE(result.exited) << "ended by signal " << result.status << "\n" << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
  }

  fs::path log() const { return bundle.made.scratch() / "desktop.log"; }

  // The frame of the shown window with exactly this title.
  std::optional<QRect> shownFrame(const QString& title) const {
    const std::optional<XWindow> shown = server.shownWindow(title);
    return shown ? std::optional<QRect>(shown->frame) : std::nullopt;
  }

  // The ids of the shown windows with exactly this title, in order.
  std::vector<std::uint32_t> shownIds(const QString& title) const {
    std::vector<std::uint32_t> ids;
    for (const XWindow& window : server.windows())
      if (window.mapped && window.title == title) ids.push_back(window.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The whole screen, kept as screen.png in the scratch folder for a failure's message.
  QImage grabScreen() const {
    const QImage screen = server.grab();
    screen.save(QString::fromStdString((bundle.made.scratch() / "screen.png").string()));
    return screen;
  }

  VirtualDisplay display;
  XScreen server{display.name()};
  HostRunsBundle bundle{kRealHost};
  fs::path home;
  std::unique_ptr<ChildProcess> launcher;
  std::optional<QRect> window;
};

TEST_F(SettingsOnXvfb, AClickBackInTheWindowEndsTheSystemSettingsMonitor) {
  // The built-in desktop (permissions granted, a System Settings deep link brings System Settings to the front),
  // its clock five times faster: the monitor's 2 s period is 0.4 s.
  constexpr double kClockScale = 5;
  start(std::nullopt, {}, kClockScale);
  const std::size_t beforeClick = bundle.hostRuns().size();
  clickRow(QStringLiteral("辅助功能"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desktopLog(log(), "launch", launcher->pid()).empty(); }, 30000))
      << "the row did not open System Settings";
  // The monitor polls every 2 s while the user is away.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.hostRuns().size() >= beforeClick + 3; }, 30000));

  // The user comes back: the monitor ends, and the return reads the states once (the background's among them).
  const int statusCalls = bundle.callsOf(kStatus);
  server.click(window->topLeft() + QPoint(window->width() - 300, 120));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf(kStatus) > statusCalls; }, 30000)) << "no check after the return";
  const std::size_t afterReturn = bundle.hostRuns().size();
  QTest::qWait(int(10000 / kClockScale));  // five monitor periods
  std::printf("desktop host runs: %zu before the row's click, %zu at the return's check, %zu five periods later\n",
              beforeClick, afterReturn, bundle.hostRuns().size());
  EXPECT_LE(bundle.hostRuns().size(), afterReturn + 1) << "checks went on after the return";
  expectCleanQuit();
}

TEST_F(SettingsOnXvfb, AGrantWhileThePermissionTileIsDraggedThenSigtermQuitsCleanly) {
  // Accessibility is granted when the test makes a file, while it holds a drag; the monitor looks every 0.4 s.
  const fs::path grant = bundle.made.scratch() / "grant";
  start(std::string(R"({"permissions": {"accessibility": false, "screenCapture": true}, "rules": [)") + kSettingsRule +
            R"(, {"on": {"file": ")" + grant.string() + R"("}, "do": [{"grant": "accessibility"}]}]})",
        {}, 5);
  clickRow(QStringLiteral("辅助功能"));
  std::optional<QRect> guide;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (guide = shownFrame(QStringLiteral("添加 Halvix"))).has_value(); }, 30000))
      << "no drag guide";
  const QPoint tile = guide->topLeft() + QPoint(14 + 94, (guide->height() - 60) / 2 + 30);
  startDrag(tile, QPoint(40, -160));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dragShown(); }, 30000)) << "the drag did not start";
  std::ofstream(grant) << "";
  // The monitor sees the grant during the drag and closes the guide.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shownFrame(QStringLiteral("添加 Halvix")).has_value(); }, 30000));
  EXPECT_TRUE(dragShown()) << "the drag ended before the guide closed";
  server.releaseButton(tile + QPoint(60, -200));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dragShown(); }, 30000)) << "the drag did not end";
  expectCleanQuit();
}

TEST_F(SettingsOnXvfb, ASecondInstallFolderWhileTheInstallTileIsDraggedThenSigtermQuitsCleanly) {
  const fs::path first = bundle.made.scratch() / "extension-1";
  const fs::path second = bundle.made.scratch() / "extension-2";
  const fs::path release = bundle.made.scratch() / "second-reply";
  fs::create_directories(first);
  fs::create_directories(second);
  start(std::nullopt,
        {scripted(kPrepareInstall,
                  {answer({out(QStringLiteral(R"({"directory":"%1"})").arg(QString::fromStdString(first.string())))}),
                   answer({waitForFile(release), out(QStringLiteral(R"({"directory":"%1"})").arg(QString::fromStdString(second.string())))})})});
  clickRow(QStringLiteral("Google Chrome"));
  std::optional<QRect> guide;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (guide = shownFrame(QStringLiteral("安装 Halvix Browser"))).has_value(); }, 30000))
      << "no install guide";
  const std::vector<std::uint32_t> firstIds = shownIds(QStringLiteral("安装 Halvix Browser"));
  // A second click prepares again; its reply waits until the drag runs.
  clickRow(QStringLiteral("Google Chrome"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf(kPrepareInstall) == 2; }, 30000));
  const QPoint tile = guide->topLeft() + QPoint(14 + 83, (guide->height() - 64) / 2 + 32);
  startDrag(tile, QPoint(40, -200));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dragShown(); }, 30000)) << "the drag did not start";
  std::ofstream(release) << "go";
  // The new guide replaces the dragged one while the drag runs.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const std::vector<std::uint32_t> shown = shownIds(QStringLiteral("安装 Halvix Browser"));
    return !shown.empty() && shown != firstIds;
  }, 30000));
  server.releaseButton(tile + QPoint(60, -240));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dragShown(); }, 30000)) << "the drag did not end";
  // The new guide is closed with its own link first: a quit with a guide window still open is handled apart.
  const std::optional<QRect> shown = shownFrame(QStringLiteral("安装 Halvix Browser"));
  ASSERT_TRUE(shown.has_value());
  const auto closeLink = findText(grabScreen(), QStringLiteral("关闭"),
                                  kitFont(12, KitWeight::medium), *shown,
                                  toQColor(linkButtonStyle(false).colour.resolve(Appearance::darkAqua)));
  ASSERT_TRUE(closeLink.has_value()) << "no close link on the guide";
  server.click(*closeLink);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFrame(QStringLiteral("安装 Halvix Browser")).has_value(); }, 10000));
  expectCleanQuit();
}

TEST_F(SettingsOnXvfb, TheXcodeChooserChoosesAProjectFolderTypedAsAPath) {
  const fs::path project = home / "Projects/Demo.xcodeproj";
  fs::create_directories(project / "project.xcworkspace");
  std::ofstream(project / "project.pbxproj") << "// !$*UTF8*$!";
  start(std::nullopt, {scripted({"mobile-xcode", "--action", "authorize"}, replyOnly("{}"))});
  clickRow(QStringLiteral("Xcode"));
  // The Xcode dialog, on its dark backdrop over the light page: its second button asks for a project.
  ASSERT_TRUE(QTest::qWaitFor([&] { return darkShare(server.grab().copy(sheetTop())) > 0.8; }, 30000)) << "no Xcode dialog";
  server.pressKeys("Tab");
  server.pressKeys("Tab");
  server.pressKeys("space");
  // The chooser, a light sheet wider than the dialog, heads itself with its title.
  ASSERT_TRUE(waitForText(QStringLiteral("选择要授权的 Xcode 项目"), kitFont(14, KitWeight::semibold),
                          toQColor(FlightTheme::text1.resolve(Appearance::aqua)),
                          QRect(window->x(), window->y() + 40, window->width(), 70)))
      << "no project chooser";
  // The chooser has the keyboard: the path, then Return.
  ASSERT_TRUE(server.type(project.string())) << "a character of " << project << " has no key";
  server.pressKeys("Return");
  std::vector<QStringList> calls;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    calls.clear();
    for (const QStringList& call : bundle.made.loggedArguments())
      if (call.value(0) == QLatin1String("mobile-xcode")) calls.push_back(call);
    return !calls.empty();
  }, 30000)) << "no mobile-xcode command";
  ASSERT_EQ(calls.size(), 1u);
  const QStringList& argv = calls.front();
  ASSERT_EQ(argv.size(), 7);
  EXPECT_EQ(argv.mid(0, 4), (QStringList{"mobile-xcode", "--action", "authorize", "--file"}));
  EXPECT_EQ(argv[4], QString::fromStdString(fs::canonical(project).string()));
  EXPECT_EQ(argv[5], "--folder");
  std::printf("backend call: halvix-cli %s\n", qPrintable(argv.join(QLatin1Char(' '))));
  EXPECT_TRUE(QFileInfo(argv[6]).fileName().startsWith("halvix-xcode-permission-")) << argv[6].toStdString();
  expectCleanQuit();
}

}  // namespace

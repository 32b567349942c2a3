// The real launcher on an X server (Xvfb, no window manager unless told), worked as a person would with the pointer and keys
// (XTEST), against the fake backend and the simulated desktop:
// - one click on a granted permission row sends the user to System Settings and starts the monitor; a click back
//   in the window ends it, and no check starts after the return's own;
// - a grant that arrives while the permission guide's tile is being dragged, and a second install folder that
//   arrives while the install guide's tile is being dragged, leave a launcher that quits with status 0 on SIGTERM;
// - the Xcode project chooser chooses a project folder typed as a path, and the backend gets it;
// - the outcome of the 桌面控制 switch and of 检查更新 shows on the screen without a turn of the wheel;
// - the update question, answered from the keyboard, gives the keyboard back to the main window (nothing else would
//   without a window manager): Ctrl+Q then quits, wherever the pointer rests;
// - a wheel turn takes the hover tint from the row that moved away and gives it to the row now under the pointer;
// - 检查更新 at the page's end, worked by the pointer and by the keys, stays where it is through the checks (a failure
//   whose line takes two lines, then one line), its question and 稍后, without a window manager and under openbox:
//   each click on the same spot checks again;
// - the install tile's drag image is the folder icon alone: around it the screen shows what lay there;
// - the install guide shows what lies beneath outside its rounded corners, also without a compositing manager;
// - 重启's question and 检查更新's, each reached and answered by keys alone, leave the ring on the button that asked,
//   which the background's check had disabled meanwhile;
// - 检查更新 clicked with the keyboard on the header's account link, turned out of sight: its question answered by
//   Escape leaves the keyboard on the link, brought back into sight with its ring, though the outcome's status line
//   asks to be seen too (without a window manager and under openbox).
// Rows are found on the screen by their names, as a person finds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QJsonArray>
#include <QScrollArea>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <thread>

#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "support/HostRunsBundle.h"
#include "support/ScreenText.h"

#include "VirtualDisplay.h"
#include "WindowManager.h"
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
  // Whether openbox manages the windows.
  virtual bool underWindowManager() const { return false; }

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (underWindowManager() && !WindowManager::available()) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ensureApplication();  // writes the texts looked for, offscreen
    ASSERT_TRUE(display.running() && server.connected()) << "Xvfb did not start";
    if (underWindowManager()) {
      manager.emplace(display.name());
      ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
    }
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

  // Where `text` shows on the page in the font and colour of a line of secondary text; none while it does not.
  std::optional<QPoint> secondaryLine(const QString& text) const {
    return findText(grabScreen(), text, kitFont(12, KitWeight::regular), page(),
                    toQColor(SystemColors::secondaryLabel.resolve(Appearance::aqua)));
  }

  // Where a row's name shows on the page; none while it does not.
  std::optional<QPoint> rowName(const QString& name) const {
    return findText(grabScreen(), name, kitFont(13, KitWeight::medium), page(),
                    toQColor(SystemColors::label.resolve(Appearance::aqua)));
  }

  // Turns the wheel one notch down over the page and waits until the page has moved: a row name it showed stands
  // higher or has gone. False when no row name shows or the page did not move (its end).
  bool scrollOneNotch() {
    for (const char* name : {"Android 模拟器", "iOS 模拟器", "Xcode", "Google Chrome", "工具结果脱敏", "命令执行", "桌面控制"}) {
      const std::optional<QPoint> before = rowName(QString::fromUtf8(name));
      if (!before) continue;
      server.scrollDown(page().center(), 1);
      return QTest::qWaitFor([&] {
        const std::optional<QPoint> now = rowName(QString::fromUtf8(name));
        return !now || now->y() < before->y();
      }, 10000);
    }
    return false;
  }

  // Where 检查更新 shows, the page turned down a notch at a time until it does; none at the page's end.
  std::optional<QPoint> updateButton() {
    const QFont font = kitFont(13, actionButtonTitleWeight(ActionButtonKind::secondary));
    const QColor ink = toQColor(actionButtonTitleColour(ActionButtonKind::secondary).resolve(Appearance::aqua));
    std::optional<QPoint> button;
    while (!(button = findText(grabScreen(), QStringLiteral("检查更新"), font, page(), ink))) {
      if (!scrollOneNotch()) break;
    }
    return button;
  }

  // Where the secondary button titled `title` shows on the page; none while it does not.
  std::optional<QPoint> secondaryButton(const QImage& screen, const QString& title) const {
    const QFont font = kitFont(13, actionButtonTitleWeight(ActionButtonKind::secondary));
    return findText(screen, title, font, page(), toQColor(actionButtonTitleColour(ActionButtonKind::secondary).resolve(Appearance::aqua)));
  }

  // Whether `screen` shows the focus ring round the button whose title's middle is `title`: ring-coloured pixels
  // across most of the button's width, above and below its title.
  static bool ringRoundButton(const QImage& screen, QPoint title) {
    const QRect around(title - QPoint(60, 24), QSize(120, 48));
    QImage none(around.size(), QImage::Format_RGB32);
    none.fill(Qt::black);
    const NewRing ring = newRingIn(none, screen.copy(around), QRect(QPoint(), around.size()));
    return ring.box.width() > 50 && ring.box.top() < 24 && ring.box.bottom() > 24;
  }

  // Whether the screen shows the ring round the secondary button titled `title`, wherever it shows now.
  bool ringRoundButtonTitled(const QString& title) const {
    const QImage screen = server.grab();
    const std::optional<QPoint> found = secondaryButton(screen, title);
    return found && ringRoundButton(screen, *found);
  }

  // Presses Tab until the ring is round the secondary button titled `title`; where its title shows then, or none
  // after a round. Each Tab draws the ring somewhere new, and the next key waits for that frame: the page changes
  // by itself too (the spinners of checks under way), and a key pressed before a busy launcher drew the last one
  // would carry the ring past the button unseen.
  std::optional<QPoint> tabToButton(const QString& title) {
    const auto ringed = [&](const QImage& screen) {
      const std::optional<QPoint> found = secondaryButton(screen, title);
      return found && ringRoundButton(screen, *found) ? found : std::nullopt;
    };
    QImage screen = server.grab();
    for (int press = 0; press < 80; ++press) {
      server.pressKeys("Tab");
      const QImage before = screen;
      QTest::qWaitFor([&] { return newRingIn(before, screen = server.grab(), before.rect()).pixels >= 8; }, 30000);
      if (const std::optional<QPoint> found = ringed(screen)) return found;
    }
    grabScreen();
    return std::nullopt;
  }

  QColor pixelAt(QPoint at) const { return server.grab(QRect(at, QSize(1, 1))).pixelColor(0, 0); }

  fs::path log() const { return bundle.made.scratch() / "desktop.log"; }

  // The shown window with exactly this title (under a window manager, the client window it manages).
  std::optional<XWindow> shownWindow(const QString& title) const {
    if (!underWindowManager()) return server.shownWindow(title);
    for (const XWindow& managed : server.managedWindows())
      if (managed.mapped && managed.title == title) return managed;
    return std::nullopt;
  }

  // The frame of the shown window with exactly this title.
  std::optional<QRect> shownFrame(const QString& title) const {
    const std::optional<XWindow> shown = shownWindow(title);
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
  std::optional<WindowManager> manager;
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
  // A host the monitor forked before the return may note itself only now, so runs are told apart by their fork.
  const int statusCalls = bundle.callsOf(kStatus);
  server.click(window->topLeft() + QPoint(window->width() - 300, 120));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf(kStatus) > statusCalls; }, 30000)) << "no check after the return";
  const std::uint64_t afterReturn = bootTicksNow();
  QTest::qWait(int(10000 / kClockScale));  // five monitor periods
  const std::size_t later = bundle.runsStartedAfter(afterReturn);
  std::printf("desktop host runs: %zu before the row's click, %zu in all, %zu forked after the return's check\n",
              beforeClick, bundle.hostRuns().size(), later);
  EXPECT_LE(later, 1u) << "checks went on after the return";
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

TEST_F(SettingsOnXvfb, TheInstallGuideShowsWhatLiesBeneathOutsideItsRoundedCorners) {
  const fs::path folder = bundle.made.scratch() / "extension";
  fs::create_directories(folder);
  start(std::nullopt, {scripted(kPrepareInstall, replyOnly(QStringLiteral(R"({"directory":"%1"})").arg(QString::fromStdString(folder.string()))))});
  // Without a compositing manager the panel's corners, outside its rounded surface, would be drawn black.
  const QImage before = server.grab();
  clickRow(QStringLiteral("Google Chrome"));
  std::optional<QRect> guide;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (guide = shownFrame(QStringLiteral("安装 Halvix Browser"))).has_value(); }, 30000))
      << "no install guide";
  // Its top-left corner lies over the sidebar, which holds still while the page scrolls to the row.
  const QPoint corner = guide->topLeft() + QPoint(1, 1);
  EXPECT_EQ(pixelAt(corner).name().toStdString(), before.pixelColor(corner).name().toStdString())
      << "the guide draws its corner at " << corner.x() << "," << corner.y();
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

TEST_F(SettingsOnXvfb, TheDesktopSwitchsOutcomeShowsWithoutScrolling) {
  start(std::nullopt, {scripted({"app-control", "--action", "disable-desktop"}, replyOnly(R"({"desktopEnabled":false})"))});
  // The page at its top: the switch at the trailing end of the 桌面控制 row, the status line far below.
  std::optional<QPoint> name;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (name = rowName(QStringLiteral("桌面控制"))).has_value(); }, 30000))
      << "no 桌面控制 row; see " << (bundle.made.scratch() / "screen.png");
  ASSERT_FALSE(secondaryLine(QStringLiteral("仅在你点击后检查；发现新版会自动下载、校验并安装。")).has_value())
      << "the status line shows before the switch is used: nothing to prove";
  server.click(QPoint(window->right() - 91, name->y() + 9));
  // The question "关闭桌面控制？", a dark sheet at the top of the window: Return chooses 检查并关闭.
  const QRect sheet(window->center().x() - 200, window->y() + 40, 400, 140);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return findText(grabScreen(), QStringLiteral("关闭桌面控制？"), kitFont(14, KitWeight::semibold), sheet,
                    toQColor(SystemColors::label.resolve(Appearance::darkAqua)))
        .has_value();
  }, 30000)) << "no question; see " << (bundle.made.scratch() / "screen.png");
  server.pressKeys("Return");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf({"app-control", "--action", "disable-desktop"}) == 1; }, 30000));
  // The answer shows where the user is, without a turn of the wheel.
  const auto outcome = [&] { return secondaryLine(QStringLiteral("桌面控制已关闭；正在复查后台状态。")); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return outcome().has_value(); }, 30000))
      << "the outcome is out of sight; see " << (bundle.made.scratch() / "screen.png");
  expectCleanQuit();
}

TEST_F(SettingsOnXvfb, TheUpdateChecksOutcomeShowsWithoutScrolling) {
  start(std::nullopt, {scripted({"update", "check"},
                                replyOnly(R"({"updateAvailable":false,"latestVersion":"1.4.2","installedVersion":"1.4.2"})"))});
  // At the page's lower edge, its status line still below it.
  const std::optional<QPoint> button = updateButton();
  ASSERT_TRUE(button.has_value()) << "no 检查更新 button; see " << (bundle.made.scratch() / "screen.png");
  const bool lineShownBefore = secondaryLine(QStringLiteral("仅在你点击后检查；发现新版会自动下载、校验并安装。")).has_value();
  server.click(*button);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf({"update", "check"}) == 1; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return secondaryLine(QStringLiteral("当前已是正式渠道最新版本（1.4.2）。")).has_value(); }, 30000))
      << "the outcome is out of sight; see " << (bundle.made.scratch() / "screen.png");
  std::printf("the status line %s before the click\n", lineShownBefore ? "showed" : "was out of sight");
  expectCleanQuit();
}

TEST_F(SettingsOnXvfb, TheUpdateQuestionAnsweredFromTheKeyboardGivesTheKeyboardBackToTheWindow) {
  start(std::nullopt,
        {scripted({"update", "check"}, replyOnly(R"({"updateAvailable":true,"latestVersion":"1.5.0","installedVersion":"1.4.2"})")),
         scripted({"update", "download"},
                  replyOnly(R"({"updateAvailable":true,"downloaded":true,"directory":"/var/tmp/halvix-update","version":"1.5.0"})"))});
  const std::optional<QPoint> button = updateButton();
  ASSERT_TRUE(button.has_value()) << "no 检查更新 button; see " << (bundle.made.scratch() / "screen.png");
  server.click(*button);
  std::optional<XWindow> question;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = server.shownWindow(QStringLiteral("发现新版本 1.5.0"))).has_value(); }, 30000))
      << "no update question; see " << (bundle.made.scratch() / "screen.png");
  // The pointer leaves the main window for the bare screen: keys go to the window that has the server's focus.
  server.movePointer(QPoint(window->right() + 8 < server.bounds().right() ? window->right() + 8 : 4, 4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.inputFocus() == question->id; }, 30000)) << "the question never took the keyboard";
  server.pressKeys("Escape");  // 稍后
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFrame(QStringLiteral("发现新版本 1.5.0")).has_value(); }, 30000));
  const std::optional<XWindow> main = server.shownWindow(QStringLiteral("Halvix"));
  ASSERT_TRUE(main.has_value());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.inputFocus() == main->id; }, 30000))
      << "the keyboard is with window " << server.inputFocus() << ", not the main window " << main->id;
  server.pressKeys("ctrl+q");
  const ProcessResult result = launcher->finish(std::chrono::seconds(30));
  EXPECT_FALSE(result.timedOut) << "Ctrl+Q reached no launcher window after the question";
  EXPECT_TRUE(result.exited && result.status == 0) << result.err;
}

TEST_F(SettingsOnXvfb, QuestionsAnsweredByKeysLeaveTheRingOnTheButtonThatAskedThoughItWasDisabledMeanwhile) {
  // An App session runs, so 重启 asks first; an update is found and downloaded, so 检查更新 asks too. Both buttons are
  // disabled while the background's state is read before the question.
  start(std::nullopt,
        {scripted(kStatus, replyOnly(R"({"running":true,"desktopEnabled":true,"commandsEnabled":true,"pending":{"appSessions":1}})")),
         scripted({"update", "check"}, replyOnly(R"({"updateAvailable":true,"latestVersion":"1.5.0","installedVersion":"1.4.2"})")),
         scripted({"update", "download"},
                  replyOnly(R"({"updateAvailable":true,"downloaded":true,"directory":"/var/tmp/halvix-update","version":"1.5.0"})"))});
  // The pointer rests on the bare screen, where it lights nothing up.
  server.movePointer(QPoint(window->right() + 8 < server.bounds().right() ? window->right() + 8 : 4, 4));

  // 重启: its question is a sheet, answered by Escape (取消).
  ASSERT_TRUE(tabToButton(QStringLiteral("重启")).has_value()) << "Tab never reached 重启; see " << (bundle.made.scratch() / "screen.png");
  const int statusReads = bundle.callsOf(kStatus);
  const QRect sidebarMiddle(window->x() + 40, window->y() + 400, 120, 40);
  const QImage sidebar = server.grab(sidebarMiddle);
  server.pressKeys("space");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf(kStatus) > statusReads && server.grab(sidebarMiddle) != sidebar; }, 30000))
      << "no question; see " << (bundle.made.scratch() / "screen.png");
  server.pressKeys("Escape");
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.grab(sidebarMiddle) == sidebar && ringRoundButtonTitled(QStringLiteral("重启")); }, 30000))
      << "the ring is not back on 重启; see " << (grabScreen(), bundle.made.scratch() / "screen.png");

  // 检查更新: its question is a window of its own, answered by Escape (稍后) once it has the keyboard.
  ASSERT_TRUE(tabToButton(QStringLiteral("检查更新")).has_value()) << "Tab never reached 检查更新; see " << (bundle.made.scratch() / "screen.png");
  server.pressKeys("space");
  std::optional<XWindow> question;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = server.shownWindow(QStringLiteral("发现新版本 1.5.0"))).has_value(); }, 30000))
      << "no update question; see " << (bundle.made.scratch() / "screen.png");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.inputFocus() == question->id; }, 30000)) << "the question never took the keyboard";
  server.pressKeys("Escape");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !server.shownWindow(QStringLiteral("发现新版本 1.5.0")) && ringRoundButtonTitled(QStringLiteral("检查更新")); }, 30000))
      << "the ring is not back on 检查更新; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  expectCleanQuit();
}

// Without a window manager and under openbox.
class SettingsUnderEitherX : public SettingsOnXvfb, public ::testing::WithParamInterface<bool> {
 protected:
  bool underWindowManager() const override { return GetParam(); }
};

// The ring on the header's account link (the page's first stop), the page turned down by Page Down and then by the
// wheel to 检查更新, a click on it: once its question is answered by Escape the keyboard is back on the link, which
// the check had disabled meanwhile, brought into sight with its ring.
TEST_P(SettingsUnderEitherX, AQuestionOpenedByAClickGivesTheKeyboardBackToTheLinkScrolledAway) {
  start(std::nullopt,
        {scripted({"pairing-account"},
                  replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"},"dashboardUrl":"https://halvix.example/dashboard"})")),
         scripted({"update", "check"}, replyOnly(R"({"updateAvailable":true,"latestVersion":"1.5.0","installedVersion":"1.4.2"})")),
         scripted({"update", "download"},
                  replyOnly(R"({"updateAvailable":true,"downloaded":true,"directory":"/var/tmp/halvix-update","version":"1.5.0"})"))});
  server.movePointer(QPoint(window->right() + 8 < server.bounds().right() ? window->right() + 8 : 4, 4));
  const QRect header(page().topLeft(), QSize(page().width(), 120));
  const QImage top = server.grab();
  const std::optional<QPoint> detailAtTop = findText(top, QStringLiteral("已配对"), kitFont(12, KitWeight::regular), page(),
                                                     toQColor(SystemColors::secondaryLabel.resolve(Appearance::aqua)));
  ASSERT_TRUE(detailAtTop.has_value()) << "no 已配对 in the header; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  NewRing link;
  for (int press = 0; press < 4 && link.pixels <= 20; ++press) {
    server.pressKeys("Tab");
    QTest::qWaitFor([&] { return (link = newRingIn(top, server.grab(), header)).pixels > 20; }, 10000);
  }
  ASSERT_GT(link.pixels, 20) << "Tab never reached the header's account link; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  const QImage ringed = server.grab();
  server.pressKeys("Next");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.grab(page()) != ringed.copy(page()); }, 10000)) << "Page Down did not turn the page";
  const std::optional<QPoint> update = updateButton();
  ASSERT_TRUE(update.has_value()) << "no 检查更新 button; see " << (bundle.made.scratch() / "screen.png");
  server.click(*update);
  std::optional<XWindow> question;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = shownWindow(QStringLiteral("发现新版本 1.5.0"))).has_value(); }, 30000))
      << "no update question; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.inputFocus() == question->id; }, 30000)) << "the question never took the keyboard";
  server.pressKeys("Escape");
  // The ring round the link, wherever the page brought it into sight: found by the detail before it ("已配对 ·").
  const auto ringOnLink = [&](const QImage& now) {
    const std::optional<QPoint> detail = findText(now, QStringLiteral("已配对"), kitFont(12, KitWeight::regular), page(),
                                                  toQColor(SystemColors::secondaryLabel.resolve(Appearance::aqua)));
    if (!detail) return false;
    const QRect around = link.box.adjusted(-2, -2, 2, 2);
    const QRect moved = around.translated(*detail - *detailAtTop);
    return newRingIn(top.copy(around), now.copy(moved), QRect(QPoint(), around.size())).pixels >= link.pixels * 3 / 4;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return ringOnLink(server.grab()); }, 30000))
      << "the ring is not back on the account link; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  expectCleanQuit();
}

INSTANTIATE_TEST_SUITE_P(X, SettingsUnderEitherX, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
});

TEST_F(SettingsOnXvfb, AWheelTurnTakesTheHoverFromTheRowThatMovedAway) {
  start(std::nullopt);
  std::optional<QPoint> name;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (name = rowName(QStringLiteral("辅助功能"))).has_value(); }, 30000))
      << "no 辅助功能 row; see " << (bundle.made.scratch() / "screen.png");
  // The pointer rests on the row's empty middle; the row's wash is looked at a little to its right.
  const QPoint pointer(window->x() + 600, name->y() + 4);
  const QPoint probe = pointer + QPoint(40, 0);
  const QColor plain = pixelAt(probe);
  server.movePointer(pointer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pixelAt(probe) != plain; }, 30000)) << "the row took no hover tint";
  const QColor tinted = pixelAt(probe);

  // One notch down: the rows move up under the still pointer.
  server.scrollDown(pointer, 1);
  std::optional<QPoint> moved;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    moved = rowName(QStringLiteral("辅助功能"));
    return moved && moved->y() < name->y() - 24;
  }, 30000)) << "the page did not scroll; see " << (bundle.made.scratch() / "screen.png");
  // The row that moved away is plain again; the one now under the pointer has the tint.
  const QPoint movedProbe(probe.x(), moved->y() + 4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pixelAt(movedProbe) == plain && pixelAt(probe) != plain; }, 30000))
      << "moved row " << qPrintable(pixelAt(movedProbe).name()) << " (plain " << qPrintable(plain.name()) << ", tinted "
      << qPrintable(tinted.name()) << "), under the pointer " << qPrintable(pixelAt(probe).name());
  expectCleanQuit();
}

TEST_P(SettingsUnderEitherX, CheckingForUpdatesMovesNothingUnderThePointerOrTheKeys) {
  // The first check fails with a code of its own, long enough that the status line breaks before it and takes two
  // lines; then a newer version is found (its question, answered 稍后: one line), then none, then again the newer one.
  const QJsonObject found = answer({out(R"({"updateAvailable":true,"latestVersion":"1.5.0","installedVersion":"1.4.2"})")});
  start(std::nullopt,
        {scripted({"update", "check"},
                  {answer({out(QStringLiteral("halvix: RELEASE_MIRROR_CERTIFICATE_CHAIN_EXPIRED_BEFORE_SIGNATURE_CHECK_ON_EVERY_MIRROR: "
                                              "the mirror's certificate chain expired\n"))},
                          1),
                   found, answer({out(R"({"updateAvailable":false,"latestVersion":"1.4.2","installedVersion":"1.4.2"})")}), found}),
         scripted({"update", "download"},
                  replyOnly(R"({"updateAvailable":true,"downloaded":true,"directory":"/var/tmp/halvix-update","version":"1.5.0"})"))});
  const QString later = QStringLiteral("新版本 1.5.0 已下载；稍后重新检查更新可再次安装。");
  const QString question = QStringLiteral("发现新版本 1.5.0");
  // The wheel turns the page past its end, many notches at once in the margin left of the rows; then the pointer
  // comes to rest on 检查更新, whose hover shows once the launcher has taken the turns: where the button then stands
  // (the same before and after its hover) is the page's end.
  const QFont buttonFont = kitFont(13, actionButtonTitleWeight(ActionButtonKind::secondary));
  const QRect edge(QFontMetrics(buttonFont).horizontalAdvance(QStringLiteral("检查更新")) / 2 + 16 - 4, -1, 8, 3);
  const auto restOnTheButtonAtTheEnd = [&]() -> std::optional<QPoint> {
    server.movePointer(QPoint(page().left() + 8, page().center().y()));
    server.scrollDown(QPoint(page().left() + 8, page().center().y()), 40);
    for (int attempt = 0; attempt < 10; ++attempt) {
      const std::optional<QPoint> seen = updateButton();
      if (!seen) return std::nullopt;
      const QImage plain = server.grab(edge.translated(*seen));
      server.movePointer(*seen + QPoint(0, -11));
      if (QTest::qWaitFor([&] { return server.grab(edge.translated(*seen)) != plain; }, 10000) && updateButton() == seen)
        return seen;
      server.movePointer(QPoint(page().left() + 8, page().center().y()));
    }
    return std::nullopt;
  };
  std::optional<QPoint> button = restOnTheButtonAtTheEnd();
  ASSERT_TRUE(button.has_value()) << "no 检查更新 button at the page's end; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  const auto buttonStill = [&] {
    const std::optional<QPoint> now = updateButton();
    EXPECT_EQ(now, button) << "检查更新 moved; see " << (bundle.made.scratch() / "screen.png");
  };

  // By the pointer, each click on the same spot: the failed check (two lines), then, the page at its end again, the
  // check whose question is answered by a click on 稍后 (one line), and the check that finds nothing newer.
  server.click(*button);
  ASSERT_TRUE(QTest::qWaitFor([&] { return secondaryLine(QStringLiteral("检查更新失败，请检查网络后重试。")).has_value(); }, 30000))
      << "no outcome of the first check; see " << (bundle.made.scratch() / "screen.png");
  buttonStill();
  button = restOnTheButtonAtTheEnd();
  ASSERT_TRUE(button.has_value()) << "no 检查更新 button at the page's end; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  server.click(*button);
  std::optional<QRect> asked;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (asked = shownFrame(question)).has_value(); }, 30000))
      << "no update question; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  // 稍后 is the button left of the primary one, whose face is the signal colour: runs of it 50 points long at least.
  const auto notNowIn = [&](const QImage& screen) -> std::optional<QPoint> {
    const QRgb fill = toQColor(Palette::signal.resolve(Appearance::darkAqua)).rgb();
    QRect primary;
    for (int y = asked->top(); y <= asked->bottom(); ++y)
      for (int x = asked->left(), run = 0; x <= asked->right(); ++x) {
        run = screen.pixel(x, y) == fill ? run + 1 : 0;
        if (run >= 50) primary |= QRect(x - run + 1, y, run, 1);
      }
    if (primary.width() < 60 || primary.height() < 20) return std::nullopt;
    return QPoint(primary.left() - 8 - 20, primary.center().y());
  };
  std::optional<QPoint> notNow;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (notNow = notNowIn(server.grab())).has_value(); }, 30000))
      << "no 稍后 in the question; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  server.click(*notNow);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFrame(question) && secondaryLine(later).has_value(); }, 30000))
      << "no outcome after 稍后; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  buttonStill();
  server.click(*button);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bundle.callsOf({"update", "check"}) == 3; }, 30000))
      << "the third click at the same spot checked nothing; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  ASSERT_TRUE(QTest::qWaitFor([&] { return secondaryLine(QStringLiteral("当前已是正式渠道最新版本（1.4.2）。")).has_value(); }, 30000))
      << "no outcome of the third check; see " << (bundle.made.scratch() / "screen.png");
  buttonStill();

  // By the keys: Tab to 检查更新 (the page follows the keyboard, the button at its lower edge), the page at its end
  // again, back to 重启 and forth to 检查更新 with the pointer resting in the page's margin (without a window manager
  // the keys go where it rests), Space, and Escape for 稍后 once the question has the keyboard. A first key after the
  // pointer's use may only show the ring where the keyboard is, and the background's own check disables the buttons
  // for a moment (the keyboard then leaves them): Shift+Tab until the ring is on 重启, each press once the screen
  // holds still again, from 检查更新 reached anew by Tab when the keyboard went elsewhere.
  const auto ringOnRestartAtTheEnd = [&] {
    if (!tabToButton(QStringLiteral("检查更新")) || !restOnTheButtonAtTheEnd()) return false;
    server.movePointer(QPoint(page().left() + 8, page().center().y()));
    for (int press = 0; press < 2 && !ringRoundButtonTitled(QStringLiteral("重启")); ++press) {
      server.pressKeys("shift+Tab");
      QImage screen = server.grab();
      QTest::qWaitFor([&] {
        const QImage next = server.grab();
        return std::exchange(screen, next) == next;
      }, 10000);
    }
    return ringRoundButtonTitled(QStringLiteral("重启"));
  };
  bool ready = false;
  for (int round = 0; round < 3 && !ready; ++round) ready = ringOnRestartAtTheEnd();
  ASSERT_TRUE(ready) << "Shift+Tab did not reach 重启 at the page's end; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  server.pressKeys("Tab");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ringRoundButtonTitled(QStringLiteral("检查更新")); }, 30000))
      << "Tab did not reach 检查更新; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  button = updateButton();
  server.pressKeys("space");
  std::optional<XWindow> keysQuestion;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (keysQuestion = shownWindow(question)).has_value(); }, 30000))
      << "no update question; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.inputFocus() == keysQuestion->id; }, 30000)) << "the question never took the keyboard";
  server.pressKeys("Escape");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFrame(question) && secondaryLine(later).has_value(); }, 30000))
      << "no outcome after 稍后; see " << (grabScreen(), bundle.made.scratch() / "screen.png");
  buttonStill();
  EXPECT_EQ(bundle.callsOf({"update", "check"}), 4);
  expectCleanQuit();
}


TEST_F(SettingsOnXvfb, TheInstallTileDragsTheFolderIconAlone) {
  const fs::path folder = bundle.made.scratch() / "extension";
  fs::create_directories(folder);
  start(std::nullopt, {scripted(kPrepareInstall, replyOnly(QStringLiteral(R"({"directory":"%1"})").arg(QString::fromStdString(folder.string()))))});
  clickRow(QStringLiteral("Google Chrome"));
  std::optional<QRect> guide;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (guide = shownFrame(QStringLiteral("安装 Halvix Browser"))).has_value(); }, 30000))
      << "no install guide";
  const QPoint tile = guide->topLeft() + QPoint(14 + 83, (guide->height() - 64) / 2 + 32);
  // Where the drag image will be, as the screen shows it before.
  const QPoint target = tile + QPoint(0, -300);
  const QRect area(target - QPoint(21, 21), QSize(42, 42));
  const QImage before = server.grab(area);
  startDrag(tile, target - tile);
  // The image arrives: its middle changes...
  QImage during;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    during = server.grab(area);
    return during.pixelColor(21, 21) != before.pixelColor(21, 21);
  }, 30000)) << "no drag image at the pointer";
  // ...and its corners, where the icon is transparent, still show what lay there.
  for (const QPoint corner : {QPoint(0, 0), QPoint(41, 0), QPoint(0, 41), QPoint(41, 41)}) {
    EXPECT_EQ(during.pixelColor(corner), before.pixelColor(corner)) << "corner " << corner.x() << "," << corner.y();
  }
  server.releaseButton(target);
  expectCleanQuit();
}

}  // namespace

// The real launcher of a temporary bundle on a private X server without a window manager and without a tray,
// used as a person uses it there: keys pressed and clicks made through XTEST, windows closed the way a window
// manager's close button closes them (WM_DELETE_WINDOW), SIGTERM as a session's end sends it. The fake
// halvix-cli logs every backend command.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include "Polling.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

namespace fs = std::filesystem;

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QStringList kStatus{"app-control", "--action", "status"};
const QStringList kQuit{"app-control", "--action", "quit"};
const QStringList kUninstall{"uninstall-mac"};
const QStringList kPrepareInstall{"chrome-extension", "--action", "prepare-install"};
const QStringList kPairingAccount{"pairing-account"};
const QString kPaired = QStringLiteral(R"({"status":"PAIRED","account":{"displayName":"Lin Wei","email":"lin@example.com"}})");
const QSize kMainWindowSize(920, 760);

// A colour close to `wanted` (each channel within `tolerance`).
bool near(QRgb pixel, QRgb wanted, int tolerance = 24) {
  return std::abs(qRed(pixel) - qRed(wanted)) <= tolerance && std::abs(qGreen(pixel) - qGreen(wanted)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(wanted)) <= tolerance;
}

// The box around the pixels of `area` close to `colour`.
QRect pixelsOf(const QImage& image, const QRect& area, QRgb colour) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (near(image.pixel(x, y), colour)) box |= QRect(x, y, 1, 1);
  return box;
}

// Sheets draw in the dark appearance whatever the window's.
QRgb darkOf(const DynColor& colour) { return toQColor(colour.resolve(Appearance::darkAqua)).rgb(); }

class LauncherDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
  }

  // The environment of a launcher of `bundle` on this display: its settings and its (missing) device
  // credential stay in the bundle's scratch folder.
  std::vector<EnvChange> environment(const TempBundle& bundle, std::vector<EnvChange> extra = {}) {
    return bundle.desktopEnv(display.name(), std::move(extra));
  }

  std::unique_ptr<ChildProcess> start(const TempBundle& bundle, std::vector<EnvChange> extra = {}) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()},
                                          environment(bundle, std::move(extra)));
  }

  // A start of `bundle` in a loop of runs: the backend calls of the run before are forgotten first.
  std::unique_ptr<ChildProcess> startAnotherRun(const TempBundle& bundle) {
    std::error_code ignored;
    fs::remove(bundle.scratch() / "calls.log", ignored);
    return start(bundle);
  }

  // The launcher's main window once it is mapped at its size.
  std::optional<XWindow> mainWindowOf(ChildProcess& launcher) {
    return x.waitForWindow([&](const XWindow& window) {
      launcher.stillRunningAfter(0ms);
      return window.mapped && window.pid == launcher.pid() && window.frame.size() == kMainWindowSize;
    });
  }

  // The main window of a launcher of `bundle` once the launch has also asked the backend for its state (by then
  // the window takes keys); none when either never happened.
  std::optional<XWindow> readyWindowOf(ChildProcess& launcher, const TempBundle& bundle) {
    std::optional<XWindow> window = mainWindowOf(launcher);
    if (!window || !pollUntil([&] { return bundle.callsOf(kStatus) >= 1; })) return std::nullopt;
    return window;
  }

  // A pop-up menu of the launcher, once mapped.
  std::optional<XWindow> menuOf(ChildProcess& launcher) {
    return x.waitForWindow(
        [&](const XWindow& window) { return window.mapped && window.popup && window.pid == launcher.pid(); }, 20s);
  }

  // Clicks the title strip's empty stretch before typing, as a person does on a desktop without a window manager:
  // the click makes the window the active one (a window's own shortcuts answer only there), and the pointer then
  // rests where nothing reacts to hovering.
  void clickIntoWindow(const QRect& frame) { x.click(QPoint(frame.left() + 300, frame.top() + 10)); }

  // Clicks the middle of the pixels of `colour` in `area` once the screen shows them.
  bool clickColour(const QRect& area, QRgb colour) {
    QRect box;
    pollUntil([&] { return (box = pixelsOf(x.grab(), area, colour)).width() > 10; }, 20s);
    if (box.width() <= 10) return false;
    x.click(box.center());
    return true;
  }

  VirtualDisplay display;
  XScreen x{display.name()};
};

TEST_F(LauncherDesktop, CtrlQPressedInTheWindowRunsTheBackendQuitAndEnds) {
  TempBundle bundle;
  bundle.writeScenario({scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}"))});
  auto launcher = start(bundle);
  const std::optional<XWindow> window = readyWindowOf(*launcher, bundle);
  ASSERT_TRUE(window) << "no main window, or the launch never asked for the backend's state";
  clickIntoWindow(window->frame);
  x.pressKeys("ctrl+q");
  const ProcessResult result = launcher->finish(60s);
  EXPECT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bundle.callsOf(kQuit), 1);
}

TEST_F(LauncherDesktop, UninstallIsReachedByClicksInTheWindowAndCtrlQWorksOverItsSheet) {
  TempBundle bundle;
  bundle.writeScenario({scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}")),
                        scripted(kUninstall, replyOnly(R"({"cleaned":true})"))});
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "quit over the question");
    auto launcher = startAnotherRun(bundle);
    const std::optional<XWindow> window = readyWindowOf(*launcher, bundle);
    ASSERT_TRUE(window) << "no main window, or the launch never asked for the backend's state";
    const QRect frame = window->frame;
    // The title strip's title opens the menu; without a tray it holds the status item's uninstall first.
    x.click(QPoint(frame.center().x(), frame.top() + 19));
    const std::optional<XWindow> menu = menuOf(*launcher);
    ASSERT_TRUE(menu) << "the title opened no menu";
    EXPECT_GE(menu->frame.top(), frame.top() + 19);
    x.click(QPoint(menu->frame.center().x(), menu->frame.top() + menu->frame.height() / 5));
    // The question is a sheet at the top of the window; its danger button ("清理连接") is the red one on the
    // right half (the red symbol tile sits on the left).
    const QRect sheetRight(frame.center().x(), frame.top() + 40, frame.width() / 2 - 10, 300);
    if (!confirm) {
      ASSERT_TRUE(pollUntil([&] { return pixelsOf(x.grab(), sheetRight, darkOf(Palette::bad)).width() > 10; }, 20s))
          << "no uninstall question";
      // The application's quit key works over the sheet.
      x.pressKeys("ctrl+q");
      const ProcessResult result = launcher->finish(60s);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(bundle.callsOf(kQuit), 1);
      EXPECT_EQ(bundle.callsOf(kUninstall), 0);
      continue;
    }
    ASSERT_TRUE(clickColour(sheetRight, darkOf(Palette::bad))) << "no uninstall question";
    ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kUninstall) == 1; }, 30s));
    // "连接已清理" with its one button, "退出", in the signal colour.
    ASSERT_TRUE(clickColour(sheetRight, darkOf(Palette::signal))) << "no cleaned notice";
    const ProcessResult result = launcher->finish(60s);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(bundle.callsOf(kQuit), 0) << "a cleaned connection ends without the backend quit";
  }
}

TEST_F(LauncherDesktop, TheSidebarKeysWorkAsKeyPresses) {
  TempBundle bundle;
  bundle.writeScenario({scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}")),
                        scripted(kPairingAccount, replyOnly(kPaired))});
  auto launcher = start(bundle);
  const std::optional<XWindow> window = readyWindowOf(*launcher, bundle);
  ASSERT_TRUE(window) << "no main window, or the launch never asked for the backend's state";
  const QRect frame = window->frame;
  clickIntoWindow(frame);
  // The window draws in the platform's appearance: the title strip tells which.
  const bool dark = near(x.grab().pixel(frame.left() + 300, frame.top() + 10), darkOf(FlightTheme::bg1), 6);
  const DynColor& accent = FlightTheme::accent;
  const QRgb accentShown = toQColor(accent.resolve(dark ? Appearance::darkAqua : Appearance::aqua)).rgb();
  const QRgb sidebarShown = toQColor(FlightTheme::bg1.resolve(dark ? Appearance::darkAqua : Appearance::aqua)).rgb();
  // The selection indicator: the accent bar on the sidebar's leading edge, centred on the current item.
  const auto indicatorY = [&] {
    const QRect bar = pixelsOf(x.grab(), QRect(frame.left(), frame.top() + 40, 2, frame.height() - 40), accentShown);
    return bar.isEmpty() ? -1 : bar.center().y() - frame.top();
  };
  // The sidebar's width: where its background ends on a row below the navigation items.
  const auto sidebarWidth = [&] {
    const QImage screen = x.grab();
    const int y = frame.top() + 400;
    int width = 0;
    while (width < frame.width() && near(screen.pixel(frame.left() + width, y), sidebarShown, 6)) ++width;
    return width;
  };
  ASSERT_TRUE(pollUntil([&] { return indicatorY() > 0 && indicatorY() < 150; }, 20s)) << "the device item is current";
  x.pressKeys("ctrl+comma");
  EXPECT_TRUE(pollUntil([&] { return indicatorY() > frame.height() - 120; }, 10s)) << "Ctrl+, did not open the settings";
  x.pressKeys("ctrl+bracketleft");
  EXPECT_TRUE(pollUntil([&] { return indicatorY() > 0 && indicatorY() < 150; }, 10s)) << "Ctrl+[ did not open this Mac";
  ASSERT_TRUE(pollUntil([&] { return sidebarWidth() == 220; }, 10s)) << sidebarWidth();
  x.pressKeys("ctrl+b");
  EXPECT_TRUE(pollUntil([&] { return sidebarWidth() == 56; }, 10s)) << "Ctrl+B did not collapse the sidebar: " << sidebarWidth();
  x.pressKeys("ctrl+b");
  EXPECT_TRUE(pollUntil([&] { return sidebarWidth() == 220; }, 10s)) << "Ctrl+B did not expand it again";
  kill(launcher->pid(), SIGTERM);
  EXPECT_EQ(launcher->finish(60s).status, 0);
}

TEST_F(LauncherDesktop, ThePreviewEndsWhenItsWindowIsClosedOrItIsQuit) {
  BundleOptions options;
  options.identifier = "com.halvix.cli.dev.preview";
  TempBundle bundle(options);
  bundle.writeScenario({});
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Ctrl+Q" : "closed by the window manager");
    auto launcher = start(bundle, {{"HALVIX_TOPOLOGY_PREVIEW", "1"}});
    const std::optional<XWindow> window = x.waitForWindow([&](const XWindow& candidate) {
      return candidate.mapped && candidate.pid == launcher->pid() && candidate.title == QStringLiteral("Halvix · 本地模拟预览");
    });
    ASSERT_TRUE(window) << "no preview window";
    // Let it run its frames for a moment, as someone looking at it would.
    ASSERT_TRUE(launcher->stillRunningAfter(1s));
    if (byKey) {
      x.movePointer(window->frame.center());
      x.pressKeys("ctrl+q");
    } else {
      x.requestClose(window->id);
    }
    // It ends by itself: a process that outlived its window is still there when the guard gives up and kills it.
    const ProcessResult result = launcher->finish(60s);
    EXPECT_FALSE(result.timedOut) << "the process outlived its window";
    EXPECT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_TRUE(bundle.loggedArguments().empty()) << "the preview runs no backend command";
}

TEST_F(LauncherDesktop, TwoStartsWithALongTmpdirLeaveOneLauncherAndBringTheHiddenWindowBack) {
  BundleOptions options;
  // Its own identifier, so that its socket in the shared fallback place is its own.
  options.identifier = "com.halvix.cli.xvfb" + std::to_string(getpid());
  TempBundle bundle(options);
  bundle.writeScenario({scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}"))});
  // Built from the bundle's scratch folder, which is short whatever TMPDIR is.
  const std::string base = bundle.scratch().string() + "/";
  ASSERT_LT(base.size(), 100u);
  const fs::path tmpdir = base + std::string(150 - base.size(), 't');
  ASSERT_EQ(tmpdir.string().size(), 150u);
  fs::create_directories(tmpdir);
  const std::vector<EnvChange> longTmpdir{{"TMPDIR", tmpdir.string()}};

  auto first = start(bundle, longTmpdir);
  const std::optional<XWindow> window = readyWindowOf(*first, bundle);
  ASSERT_TRUE(window) << "no main window, or the launch never asked for the backend's state";
  // Closed as a window manager closes it: the window hides, the launcher keeps running.
  x.requestClose(window->id);
  ASSERT_TRUE(pollUntil([&] { return x.shownWindowsOf(first->pid()).empty(); }, 20s)) << "the window stayed";
  ASSERT_TRUE(first->stillRunningAfter(300ms));

  const ProcessResult second = runProcess({bundle.launcher().string()}, environment(bundle, longTmpdir), 60s);
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(mainWindowOf(*first)) << "the hidden window did not come back";
  EXPECT_TRUE(first->stillRunningAfter(0ms));
  kill(first->pid(), SIGTERM);
  const ProcessResult ended = first->finish(60s);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err.find("cannot answer later starts"), std::string::npos) << ended.err;
}

TEST_F(LauncherDesktop, SigtermEndsTheLauncherWithTheChromeInstallGuideOpen) {
  TempBundle bundle;
  const fs::path extension = bundle.scratch() / "extension";
  fs::create_directories(extension);
  const QString prepared = QStringLiteral(R"({"directory":"%1"})").arg(QString::fromStdString(extension.string()));
  // Paired, so that no pairing card lies over the pages.
  bundle.writeScenario({scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}")),
                        scripted(kPairingAccount, replyOnly(kPaired)), scripted(kPrepareInstall, replyOnly(prepared))});
  // It used to stay in its event loop about every second time; each run is a fresh launcher.
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    auto launcher = startAnotherRun(bundle);
    const std::optional<XWindow> window = readyWindowOf(*launcher, bundle);
    ASSERT_TRUE(window) << "no main window, or the launch never asked for the backend's state";
    const QRect frame = window->frame;
    // The settings page (Ctrl+,) and on it the Google Chrome row: the first row of the card that follows the
    // permission card, the tallest one. Cards are runs of one fill colour down the page's left margin.
    clickIntoWindow(frame);
    x.pressKeys("ctrl+comma");
    std::optional<QRect> chromeRow;
    pollUntil([&] {
      const QImage screen = x.grab();
      // Inside the cards, left of their rows' symbols: sidebar, separator, page margin and 8 more points.
      const int column = frame.left() + 221 + 20 + 8;
      std::vector<QRect> cards;
      int runStart = -1;
      QRgb runColour = 0;
      for (int y = frame.top() + 40; y <= frame.bottom(); ++y) {
        const QRgb pixel = screen.pixel(column, y);
        if (runStart >= 0 && pixel == runColour) continue;
        if (runStart >= 0 && y - runStart >= 60) cards.push_back(QRect(column, runStart, 1, y - runStart));
        runStart = y;
        runColour = pixel;
      }
      const auto tallest = std::max_element(cards.begin(), cards.end(),
                                            [](const QRect& a, const QRect& b) { return a.height() < b.height(); });
      if (tallest == cards.end() || tallest + 1 == cards.end()) return false;
      chromeRow = QRect(frame.center().x(), (tallest + 1)->top(), 1, (tallest + 1)->height() / 2);
      return true;
    }, 20s);
    // HALVIX_XVFB_SHOT names a file that keeps the screen when the page was not found.
    if (!chromeRow && std::getenv("HALVIX_XVFB_SHOT")) x.grab().save(QString::fromLocal8Bit(std::getenv("HALVIX_XVFB_SHOT")));
    ASSERT_TRUE(chromeRow) << "no settings cards on the screen";
    x.click(chromeRow->center());
    ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kPrepareInstall) == 1; }, 30s)) << "the Chrome row was not hit";
    ASSERT_TRUE(x.waitForWindow([&](const XWindow& candidate) {
      return candidate.mapped && candidate.pid == launcher->pid() && candidate.title == QStringLiteral("安装 Halvix Browser");
    }, 30s)) << "no install guide";
    kill(launcher->pid(), SIGTERM);
    const ProcessResult result = launcher->finish(20s);
    EXPECT_TRUE(result.exited) << "still running with the guide open";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(bundle.callsOf(kQuit), 1);
  }
}

}  // namespace

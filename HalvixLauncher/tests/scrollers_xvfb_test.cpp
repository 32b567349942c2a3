// The scrollers of the real launcher on a private X server, with no window manager and under openbox, worked
// through XTEST against the demo's backend and read back from the screen:
// - 会话历史 with a session chosen (the page, its plan list and its plan text all scroll) shows no scroller at the
//   page's right edge once nothing moves;
// - on 设置, the wheel turned over that edge scrolls the page and draws the scroller, which stays while the pointer
//   rests there and goes once the pointer has left;
// - with the keyboard on a control of 设置, End takes the page to its end and Home back to its top.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <thread>

#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "shell/core/ShellGeometry.h"
#include "support/DemoBackend.h"
#include "support/ChildProcess.h"
#include "support/LauncherWindow.h"
#include "support/ScreenText.h"
#include "support/TempBundle.h"

#include "Polling.h"
#include "VirtualDisplay.h"
#include "WindowManager.h"
#include "XScreen.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QStringList kStatistics{"app-history", "--action", "statistics"};
const QStringList kSessions{"app-history", "--action", "sessions"};
const QStringList kPlanDetail{"app-history", "--action", "plan-detail"};
const QStringList kRecords{"app-history", "--action", "list"};
constexpr int kStrip = int(ShellGeometry::kTitleStripHeight);
constexpr int kSidebar = int(ShellGeometry::kDefaultSidebarWidth);

// How many pixels of `area` differ from its most common colour.
qsizetype pixelsOffGround(const QImage& image, const QRect& area) {
  std::map<QRgb, qsizetype> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  qsizetype most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return qsizetype(area.width()) * area.height() - most;
}

class ScrollersOnX : public ::testing::TestWithParam<bool> {
 protected:
  bool underWindowManager() const { return GetParam(); }

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (underWindowManager() && !WindowManager::available()) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ensureApplication();  // texts looked for are laid out here, offscreen
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
    if (underWindowManager()) {
      manager.emplace(display.name());
      ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
    }
    bundle.writeScenarioDocument(demoBackend(home.path(), demo.path()));
    launcher = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()},
                                              bundle.desktopEnv(display.name()));
    if (!pollUntil([&] { return (window = mainWindow()).has_value(); })) {
      // What became of the launcher, and which windows the screen holds, for the one reading the failure.
      std::string windows;
      for (const XWindow& shown : x.windows())
        windows += " [" + shown.title.toStdString() + " pid " + std::to_string(shown.pid.value_or(0)) + (shown.mapped ? " mapped]" : "]");
      const bool running = launcher->stillRunningAfter(0ms);
      const ProcessResult ended = launcher->finish(0ms);
      FAIL() << "the main window never showed; the launcher " << (running ? "was running" : "had ended")
             << " (status " << ended.status << "), windows:" << windows << "; its errors: " << ended.err;
    }
    ASSERT_TRUE(pollUntil([&] { return callsFrom(kSessions) >= 1; })) << "the sessions were never read";
    // The keyboard to the window by a click on an empty stretch of the title strip (its middle opens the menu).
    x.click(window->topLeft() + QPoint(window->width() * 3 / 4, kStrip / 2));
  }
  // Backend calls so far whose arguments begin with `prefix`.
  int callsFrom(const QStringList& prefix) const {
    int count = 0;
    for (const QStringList& call : bundle.loggedArguments()) count += call.mid(0, prefix.size()) == prefix;
    return count;
  }
  void TearDown() override {
    if (HasFailure()) grabScreen();
    if (launcher) launcher->finish(0ms);
  }

  // The main window's place on the screen now; none while it does not show.
  std::optional<QRect> mainWindow() const {
    const std::optional<XWindow> shown = launcherMainWindow(x, launcher->pid(), underWindowManager());
    return shown ? std::optional<QRect>(shown->frame) : std::nullopt;
  }
  QPoint at(QPoint inWindow) const { return window->topLeft() + inWindow; }

  QImage grabScreen() const {
    const QImage screen = x.grab();
    screen.save(QString::fromStdString((bundle.scratch() / "screen.png").string()));
    return screen;
  }
  std::string seeScreen() const { return "; see " + (bundle.scratch() / "screen.png").string(); }

  // The page's right edge, where its scroller is drawn (clear of the window's own edge and of the corners).
  QRect scrollerEdge() const {
    return QRect(window->right() - 10, window->top() + kStrip + 24, 8, window->height() - kStrip - 48);
  }
  QRect sidebar() const { return QRect(window->left(), window->top() + kStrip + 1, kSidebar, window->height() - kStrip - 2); }
  // The page left of its right column, whose rows' spinners may turn.
  QRect pageColumn() const { return QRect(window->left() + kSidebar + 2, window->top() + kStrip + 1, 540, window->height() - kStrip - 2); }
  bool scrollerDrawn(const QImage& screen) const { return pixelsOffGround(screen, scrollerEdge()) >= 60; }
  // Once nothing moves at the page's right edge any more, whether a scroller is drawn there.
  bool scrollerGone() {
    return pollUntil([&] { return !scrollerDrawn(x.grab()); });
  }

  // `area` of the screen once it has stood still for a moment.
  QImage still(const QRect& area) const {
    QImage before = x.grab(area), now;
    pollUntil([&] {
      std::this_thread::sleep_for(250ms);
      now = x.grab(area);
      const bool same = now == before;
      before = now;
      return same;
    });
    return now;
  }

  // Where 设置's heading stands in the page now, if it is in sight.
  std::optional<QPoint> settingsHeading() const {
    return findText(x.grab(), QStringLiteral("设置"), kitFont(16, KitWeight::semibold), pageColumn(),
                    toQColor(FlightTheme::text1.resolve(Appearance::aqua)));
  }
  // Whether 检查更新, at the settings page's end, is in sight.
  bool updateButtonShown() const {
    const ActionButtonKind kind = ActionButtonKind::secondary;
    return findText(x.grab(), QStringLiteral("检查更新"), kitFont(13, actionButtonTitleWeight(kind)), pageColumn(),
                    toQColor(actionButtonTitleColour(kind).resolve(Appearance::aqua)))
        .has_value();
  }
  bool openSettings() {
    x.pressKeys("ctrl+comma");
    return pollUntil([&] { return settingsHeading().has_value(); });
  }

  VirtualDisplay display;
  XScreen x{display.name()};
  std::optional<WindowManager> manager;
  TempBundle bundle;
  QTemporaryDir home, demo;
  std::unique_ptr<ChildProcess> launcher;
  std::optional<QRect> window;
};

TEST_P(ScrollersOnX, HistoryWithASessionChosenShowsNoScrollerAtRest) {
  x.click(at(QPoint(60, 166)));  // 会话历史 in the sidebar
  // The sidebar's outline holds the sessions once their records are asked for.
  ASSERT_TRUE(pollUntil([&] { return callsFrom(kRecords) > 0; })) << "no session's records were read" << seeScreen();
  // Its first session, clicked where the outline shows it once the sessions have been read.
  std::optional<QPoint> firstSession;
  ASSERT_TRUE(pollUntil([&] {
    firstSession = findText(x.grab(), QStringLiteral("修复登录页的表单校验"), kitFont(12, KitWeight::regular), sidebar(),
                            toQColor(FlightTheme::text1.resolve(Appearance::aqua)));
    return firstSession.has_value();
  })) << "the outline showed no session" << seeScreen();
  const int read = callsFrom(kStatistics);
  x.click(*firstSession);
  ASSERT_TRUE(pollUntil([&] { return callsFrom(kStatistics) > read && callsFrom(kPlanDetail) > 0; }))
      << "the session and its plan were not read" << seeScreen();
  x.movePointer(at(QPoint(110, window->height() - 60)));
  still(pageColumn());
  EXPECT_TRUE(scrollerGone()) << "a scroller stays at the page's edge" << seeScreen();
}

TEST_P(ScrollersOnX, TheWheelOverTheEdgeScrollsAndShowsTheScrollerWhileThePointerRestsThere) {
  ASSERT_TRUE(openSettings()) << "the settings page did not open" << seeScreen();
  const QImage top = still(pageColumn());
  ASSERT_TRUE(scrollerGone()) << seeScreen();
  const QPoint edge = scrollerEdge().center();
  x.movePointer(edge);
  x.scrollDown(edge, 3);
  ASSERT_TRUE(pollUntil([&] { return x.grab(pageColumn()) != top; })) << "the page did not scroll" << seeScreen();
  still(pageColumn());
  EXPECT_TRUE(scrollerDrawn(grabScreen())) << "no scroller under the resting pointer" << seeScreen();
  x.movePointer(at(QPoint(110, window->height() - 60)));
  EXPECT_TRUE(scrollerGone()) << "the scroller stayed after the pointer left" << seeScreen();
}

TEST_P(ScrollersOnX, EndAndHomeTakeThePageToItsEndAndBackToItsTop) {
  ASSERT_TRUE(openSettings()) << "the settings page did not open" << seeScreen();
  const std::optional<QPoint> top = settingsHeading();
  x.movePointer(at(QPoint(110, window->height() - 60)));
  x.pressKeys("Tab");  // the keyboard on the page's first control
  x.pressKeys("End");
  EXPECT_TRUE(pollUntil([&] { return updateButtonShown() && settingsHeading() != top; }))
      << "End did not take the page to its end" << seeScreen();
  x.pressKeys("Home");
  EXPECT_TRUE(pollUntil([&] { return settingsHeading() == top; })) << "Home did not bring the top back" << seeScreen();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScrollersOnX, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace

// A sheet on the real launcher, on a private X server with no window manager and under openbox, worked through
// XTEST as a person works it and read back from the screen: the window behind a sheet is the window as it is.
// - Resized across the width where the sidebar turns into a rail (880 points) and back while the uninstall
//   question is up, the dimmed picture behind it shows the sidebar the window has (read from the column of the
//   sidebar's separator), and the same as the window shows once the question is answered.
// - The sheet that follows a confirmed uninstall (连接已清理) stands over a window that no longer says the relay is
//   connected: the title strip says 等待连接 and the page's status bar no longer says 已连接.
// - While a sheet is up the title strip moves the window (a drag), zooms it (a double click, the zoom button) and
//   minimises it (the minimise button): a window manager iconifies it and a task bar brings it back; without one
//   the window leaves the screen and a second start of the launcher brings it back. The sheet stays up and answers
//   its keys after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "DiagramRelayScenario.h"
#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "shell/core/ShellGeometry.h"
#include "support/ChildProcess.h"
#include "support/LauncherWindow.h"
#include "support/RelayFixture.h"
#include "support/ScreenText.h"
#include "support/TempBundle.h"

#include "Polling.h"
#include "VirtualDisplay.h"
#include "WindowManager.h"
#include "XScreen.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QStringList kUninstall{"uninstall-mac"};
// The launcher shows the light appearance on a bare X server; sheets are dark whatever the window's.
constexpr Appearance kLook = Appearance::aqua;
QColor ink(const DynColor& colour, Appearance look = kLook) { return toQColor(colour.resolve(look)); }
// A colour as it shows under the sheet host's dim (black at 16 %), its own alpha kept for the text finder.
QColor dimmed(QColor colour) {
  return QColor(int(std::lround(colour.red() * 0.84)), int(std::lround(colour.green() * 0.84)),
                int(std::lround(colour.blue() * 0.84)), colour.alpha());
}

// The window buttons' centres from the window's top left corner.
const QPoint kMinimiseButton(40, 19);
const QPoint kZoomButton(60, 19);
// A place of the title strip clear of its controls (the account button ends 255 points in, the title is centred).
const QPoint kBareStrip(300, 19);


class SheetOverTheWindow : public ::testing::TestWithParam<bool> {
 protected:
  bool underWindowManager() const { return GetParam(); }

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (underWindowManager() && !WindowManager::available()) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
    if (underWindowManager()) {
      manager.emplace(display.name());
      ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
    }
    // Paired and connected to the relay, whose snapshot names this machine "m-studio". The uninstall cleans up and,
    // as the backend does, takes the device credential away.
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), QStringLiteral("tok-secret-1"),
                      QStringLiteral("m-studio"));
    bundle.writeScenario(
        {scripted({"pairing-account"}, replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")),
         scripted(kUninstall, {answer({QJsonObject{{"remove_file", files.configPath()}}, out(R"({"cleaned":true})")})})});
    launcher = std::make_unique<ChildProcess>(
        std::vector<std::string>{bundle.launcher().string()},
        bundle.desktopEnv(display.name(), {{"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}));
    ASSERT_TRUE(pollUntil([&] { return mainWindow().has_value(); }, 60s)) << "the main window never showed";
    ASSERT_TRUE(titleSays("中继已连接")) << "the launcher never connected to the relay" << seeScreen();
  }
  void TearDown() override {
    if (launcher) launcher->finish(0ms);
  }

  std::optional<XWindow> mainWindow() const { return launcherMainWindow(x, launcher->pid(), underWindowManager()); }
  QRect frame() const { return mainWindow().value_or(XWindow{}).frame; }

  QImage grabScreen() const {
    const QImage screen = x.grab();
    screen.save(QString::fromStdString((bundle.scratch() / "screen.png").string()));
    return screen;
  }
  std::string seeScreen() const { return "; see " + (bundle.scratch() / "screen.png").string(); }

  // The live title strip's relay state.
  bool titleSays(const char* text) {
    return pollUntil([&] {
      const QRect strip(frame().topLeft(), QSize(frame().width(), 38));
      return findText(grabScreen(), QString::fromUtf8(text), FlightTheme::mono(11, KitWeight::regular), strip,
                      ink(FlightTheme::text2))
          .has_value();
    }, 60s);
  }
  // Whether the home page's status bar (its bottom 30 points), as the picture behind the sheet shows it, begins
  // with `text` (the relay's place and state, or a message in their stead).
  bool statusBarBehindSays(const QImage& screen, const QString& text) const {
    const QRect bar(frame().left() + 56, frame().bottom() - 30, frame().width() - 56, 30);
    return findText(screen, text, FlightTheme::mono(10.5, KitWeight::regular), bar, dimmed(ink(FlightTheme::text3)))
        .has_value();
  }

  // The title opens the main menu, whose first item without a tray is the uninstall; true once its question shows.
  bool askToUninstall() {
    x.click(QPoint(frame().center().x(), frame().top() + 19));
    const std::optional<XWindow> menu = x.waitForWindow(
        [&](const XWindow& candidate) { return candidate.mapped && candidate.popup && candidate.pid == launcher->pid(); },
        20s);
    if (!menu) return false;
    x.click(QPoint(menu->frame.center().x(), menu->frame.top() + menu->frame.height() / 5));
    return sheetShows("卸载连接并清理？");
  }
  // Whether a sheet with `title` hangs from the title strip, now or soon.
  bool sheetShows(const char* title) {
    return pollUntil([&] { return sheetTitled(grabScreen(), title); }, 30s);
  }
  bool sheetTitled(const QImage& screen, const char* title) const {
    const QRect top(frame().center().x() - 240, frame().top() + 38, 480, 80);
    return findText(screen, QString::fromUtf8(title), kitFont(14, KitWeight::semibold), top,
                    ink(SystemColors::label, Appearance::darkAqua))
        .has_value();
  }

  // The column of the window (from its left edge) where the sidebar's separator runs down a band of its lower half,
  // below any sheet: the first one-pixel line of one colour that differs from both its neighbours; none when there
  // is none.
  std::optional<int> separatorColumn(const QImage& screen) const {
    const QRect window = frame();
    const int top = window.top() + 340, bottom = window.bottom() - 130;
    for (int column = 30; column < 300 && window.left() + column + 1 < screen.width(); ++column) {
      const int x = window.left() + column;
      const QRgb line = screen.pixel(x, top);
      int held = 0;
      for (int y = top; y <= bottom; ++y)
        held += screen.pixel(x, y) == line && screen.pixel(x - 1, y) != line && screen.pixel(x + 1, y) != line;
      if (held >= (bottom - top + 1) * 95 / 100) return column;
    }
    return std::nullopt;
  }
  // Waits until the separator shows at `column`; the column last seen otherwise.
  std::optional<int> waitForSeparatorAt(int column) {
    std::optional<int> seen;
    pollUntil([&] { return (seen = separatorColumn(grabScreen())) == column; }, 30s);
    return seen;
  }

  // A drag with the left button by `by` from `from`: a first step just past the drag's distance starts it, then the
  // rest in ten steps, and the release. The window follows the pointer's way from the press (`follows` is asked with
  // it), or, where a window manager took the move over as the first step asked for it, the way from there. A window
  // manager that took the request only after the release (the hand was quicker than the launcher) moves nothing:
  // the hand tries again, as a person would. False when the window did not follow. With `waitToFollow` false, a
  // window that changed otherwise is taken as it stands once it holds still (the caller drags the rest).
  bool drag(QPoint from, QPoint by, const std::function<bool(QPoint moved)>& follows, bool waitToFollow = true) {
    const QPointF direction = QPointF(by) / std::max(1.0, std::hypot(by.x(), by.y()));
    const QPoint first = (direction * (QApplication::startDragDistance() + 2)).toPoint();
    const auto followed = [&](QPoint moved) { return follows(moved) || follows(moved - first); };
    for (int attempt = 0; attempt < 5; ++attempt) {
      x.pressButton(from);
      x.movePointer(from + first);
      for (int step = 1; step <= 10; ++step) x.movePointer(from + by * step / 10);
      x.releaseButton(from + by);
      if (pollUntil([&] { return followed(by) || !follows(QPoint()); }, 30s)) break;
    }
    if (!waitToFollow && !followed(by)) {
      // Held still: the same frame three times, a fifth of a second apart.
      QRect last = frame();
      for (int same = 0; same < 2;) {
        std::this_thread::sleep_for(200ms);
        const QRect now = frame();
        same = now == last ? same + 1 : 0;
        last = now;
      }
    }
    return waitToFollow ? pollUntil([&] { return followed(by); }, 30s) : followed(by);
  }
  // Drags the window's right edge until the window is `width` wide. A window manager resizes from where the
  // pointer was when the launcher asked it to, which a slow launcher asks late: the drag is then short by what
  // the pointer had moved, and the rest is dragged again.
  bool resizeTo(int width) {
    for (int drags = 0; drags < 5; ++drags) {
      const QRect before = frame();
      if (before.width() == width) return true;
      drag(QPoint(before.left() + before.width() - 2, before.top() + 400), QPoint(width - before.width(), 0),
           [&](QPoint moved) { return frame().width() == before.width() + moved.x(); }, false);
    }
    return frame().width() == width;
  }
  // Drags the strip at `grip` (from the window's corner) until the window has moved by `by`; a drag short for the
  // same reason is made up by another.
  bool moveBy(QPoint grip, QPoint by) {
    const QPoint target = frame().topLeft() + by;
    for (int drags = 0; drags < 5; ++drags) {
      const QRect before = frame();
      if (before.topLeft() == target) return true;
      drag(before.topLeft() + grip, target - before.topLeft(),
           [&](QPoint moved) { return frame() == before.translated(moved); }, false);
    }
    return frame().topLeft() == target;
  }

  // The texts looked for are written offscreen; the fake relay's process is watched from the event loop.
  struct WithApplication {
    WithApplication() { ensureApplication(); }
  } application;
  VirtualDisplay display;
  XScreen x{display.name()};
  std::optional<WindowManager> manager;
  FakeRelay relay{quietDiagramScenario()};
  CredentialFiles files;
  TempBundle bundle;
  std::unique_ptr<ChildProcess> launcher;
};

TEST_P(SheetOverTheWindow, ResizedAcrossTheSidebarsSwitchThePictureShowsTheSidebarTheWindowHas) {
  const int expanded = int(ShellGeometry::kDefaultSidebarWidth), rail = int(ShellGeometry::kCollapsedSidebarWidth);
  ASSERT_EQ(waitForSeparatorAt(expanded), expanded) << seeScreen();
  ASSERT_TRUE(askToUninstall()) << "no uninstall question" << seeScreen();
  // Once the question's first paint has reached the screen (a grab can fall between its flushes on a busy machine).
  ASSERT_EQ(waitForSeparatorAt(expanded), expanded) << "the picture behind the question" << seeScreen();

  // Narrower than 880 points the window's sidebar is a rail; wider again, the sidebar comes back.
  ASSERT_TRUE(resizeTo(760)) << "the window was not resized" << seeScreen();
  EXPECT_EQ(waitForSeparatorAt(rail), rail) << "the picture behind the question at 760 points" << seeScreen();
  ASSERT_TRUE(resizeTo(900)) << "the window was not resized" << seeScreen();
  EXPECT_EQ(waitForSeparatorAt(expanded), expanded) << "the picture behind the question at 900 points" << seeScreen();
  ASSERT_TRUE(resizeTo(760));
  EXPECT_EQ(waitForSeparatorAt(rail), rail) << seeScreen();
  EXPECT_TRUE(sheetTitled(grabScreen(), "卸载连接并清理？")) << "the question did not stay" << seeScreen();

  // Answered, the window shows the same layout live.
  x.pressKeys("Escape");
  ASSERT_TRUE(pollUntil([&] { return !sheetTitled(grabScreen(), "卸载连接并清理？"); }, 30s)) << "the question stayed";
  EXPECT_EQ(separatorColumn(grabScreen()), rail) << seeScreen();
  EXPECT_EQ(bundle.callsOf(kUninstall), 0);
}

TEST_P(SheetOverTheWindow, TheSheetAfterTheUninstallStandsOverAWindowThatNoLongerSaysConnected) {
  ASSERT_TRUE(askToUninstall()) << "no uninstall question" << seeScreen();
  const QString connected = QStringLiteral("relay 127.0.0.1 · 已连接");
  ASSERT_TRUE(pollUntil([&] { return statusBarBehindSays(grabScreen(), connected); }, 30s))
      << "the picture behind the question does not show the relay connected" << seeScreen();

  x.pressKeys("Return");
  // The uninstall runs once the question has ended: looked for before, the next sheet's title could be taken for
  // the question's, whose strokes it mostly shares, while a busy launcher has not yet taken the key.
  ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kUninstall) == 1; }, 30s)) << "Return did not confirm" << seeScreen();
  ASSERT_TRUE(sheetShows("连接已清理")) << "no sheet after the uninstall" << seeScreen();
  EXPECT_TRUE(titleSays("等待连接")) << "the title strip still tells of the relay" << seeScreen();
  EXPECT_TRUE(pollUntil([&] {
    const QImage screen = grabScreen();
    // Without a credential the bar tells why in the state's stead.
    return sheetTitled(screen, "连接已清理") && !statusBarBehindSays(screen, connected) &&
           (statusBarBehindSays(screen, QStringLiteral("账户或本机连接状态待确认")) ||
            statusBarBehindSays(screen, QStringLiteral("尚未配对，请先使用配对码登录")));
  }, 30s)) << "the page behind the sheet still shows the relay connected" << seeScreen();
}

TEST_P(SheetOverTheWindow, TheTitleStripMovesZoomsAndMinimisesTheWindowWhileTheSheetWaits) {
  ASSERT_TRUE(askToUninstall()) << "no uninstall question" << seeScreen();
  const auto stillAsked = [&] { return sheetTitled(grabScreen(), "卸载连接并清理？"); };

  // A drag of the strip moves the window.
  // Clear of the screen's edges, where a window manager holds a window back.
  EXPECT_TRUE(moveBy(kBareStrip, QPoint(-100, -30)))
      << "the window did not follow the drag: it is at " << frame().x() << "," << frame().y();
  EXPECT_TRUE(stillAsked()) << seeScreen();

  // A double click on the strip zooms it to the screen; the zoom button gives it back its size.
  const QRect moved = frame();
  x.click(moved.topLeft() + kBareStrip);
  x.click(moved.topLeft() + kBareStrip);
  EXPECT_TRUE(pollUntil([&] { return frame().width() > moved.width() && frame().height() > moved.height(); }, 30s))
      << "the double click did not zoom the window";
  EXPECT_TRUE(pollUntil(stillAsked, 30s)) << seeScreen();
  x.click(frame().topLeft() + kZoomButton);
  EXPECT_TRUE(pollUntil([&] { return frame() == moved; }, 30s)) << "the zoom button did not give the window its size back";
  EXPECT_TRUE(pollUntil(stillAsked, 30s)) << seeScreen();

  // Minimised: under a window manager iconified and brought back from a task bar; without one the window leaves the
  // screen by itself and a second start of the launcher brings it back where it was, with the keyboard.
  const std::uint32_t window = mainWindow()->id;
  const QRect shown = frame();
  x.click(shown.topLeft() + kMinimiseButton);
  if (underWindowManager()) {
    ASSERT_TRUE(pollUntil([&] { return x.wmState(window) == WmState::iconic && !mainWindow(); }, 30s)) << "not minimised";
    x.requestActivation(window);
    ASSERT_TRUE(pollUntil([&] { return x.wmState(window) == WmState::normal && mainWindow().has_value(); }, 30s))
        << "not brought back";
  } else {
    ASSERT_TRUE(pollUntil([&] { return !mainWindow(); }, 30s)) << "the window stayed on the screen";
    const ProcessResult second = runProcess(
        {bundle.launcher().string()},
        bundle.desktopEnv(display.name(), {{"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}), 60s);
    ASSERT_TRUE(second.exited && second.status == 0) << "the later start did not hand over: " << second.err;
    ASSERT_TRUE(pollUntil([&] { return mainWindow().has_value() && x.inputFocus() == window; }, 30s))
        << "the later start did not bring the window back with the keyboard";
    EXPECT_EQ(frame(), shown) << "the window came back elsewhere";
  }
  EXPECT_TRUE(pollUntil(stillAsked, 30s)) << "the question did not stay" << seeScreen();

  // The sheet answers its keys: Escape, and nothing was uninstalled.
  x.pressKeys("Escape");
  EXPECT_TRUE(pollUntil([&] { return !stillAsked(); }, 30s)) << "Escape did not answer the question";
  EXPECT_EQ(bundle.callsOf(kUninstall), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, SheetOverTheWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
                         });

}  // namespace

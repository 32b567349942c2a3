// The flight home's readiness popover on the real launcher, on a private X server with no window manager and under
// openbox, worked through XTEST as a person works it and read back from the screen and the fake backend's call log:
// - an action of the popover that opens a sheet closes the popover first: its window is unmapped, the sheet shows
//   whole in front of the window (its title and both buttons), and its keys act at once (Escape ends the
//   activation help; Return answers "关闭桌面控制？" and the backend is asked to switch desktop control off);
// - the popover opened again, the pointer elsewhere, draws no row hovered, not the rows whose actions were used;
//   only a row the pointer then rests on is, resting on the section heading leaves none, and when a notch of the
//   wheel moves the rows under the resting pointer the hover goes to the row now under it.
// - the redaction row's title turns the page behind to the redaction page, by Tab and Space and by a click: the
//   popover is unmapped with the page it belonged to, and the next Tab draws the ring on the new page;
// Rows are found on the screen by their names; a row is drawn hovered when its action's text turns signal ink.
#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <string>

#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "shell/core/ShellGeometry.h"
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

const QStringList kStatus{"app-control", "--action", "status"};
const QStringList kDisableDesktop{"app-control", "--action", "disable-desktop"};
const QStringList kQuit{"app-control", "--action", "quit"};
constexpr int kPopoverWidth = 560;

// The popover's colours and fonts: the launcher shows the light appearance on a bare X server.
constexpr Appearance kLook = Appearance::aqua;
QColor ink(const DynColor& colour, Appearance look = kLook) { return toQColor(colour.resolve(look)); }

// Pixels of signal ink: far greener and bluer than red, in either appearance (the neutral text is grey).
bool signalInked(QRgb pixel) { return qGreen(pixel) - qRed(pixel) > 40 && qBlue(pixel) - qRed(pixel) > 30; }

class PopoverOnX : public ::testing::TestWithParam<bool> {
 protected:
  bool underWindowManager() const { return GetParam(); }

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (underWindowManager() && !WindowManager::available()) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ensureApplication();  // writes the texts looked for, offscreen
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
    if (underWindowManager()) {
      manager.emplace(display.name());
      ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
    }
    // Paired, the background running with desktop control on: 桌面控制's 管理 asks to switch it off.
    bundle.writeScenario(
        {scripted({"pairing-account"}, replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")),
         scripted(kStatus, replyOnly(R"({"running":true,"desktopEnabled":true,"commandsEnabled":false})")),
         scripted(kDisableDesktop, replyOnly(R"({"desktopEnabled":false})")), scripted(kQuit, replyOnly("{}"))});
    launcher = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()},
                                              bundle.desktopEnv(display.name()));
    ASSERT_TRUE(pollUntil([&] { return mainWindow().has_value(); })) << "the main window never showed";
    ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kStatus) >= 1; })) << "the launch never asked for the backend's state";
  }
  void TearDown() override {
    if (launcher) launcher->finish(0ms);
  }

  // The main window's place on the screen now (it may still move once shown); none while it does not show.
  std::optional<QRect> mainWindow() const {
    const std::optional<XWindow> shown = launcherMainWindow(x, launcher->pid(), underWindowManager());
    return shown ? std::optional<QRect>(shown->frame) : std::nullopt;
  }
  // The popover's window while it is mapped: a pop-up of the launcher as wide as the popover.
  std::optional<XWindow> popover() const {
    for (const XWindow& shown : x.shownWindowsOf(launcher->pid()))
      if (shown.popup && shown.frame.width() == kPopoverWidth) return shown;
    return std::nullopt;
  }

  QImage grabScreen() const {
    const QImage screen = x.grab();
    screen.save(QString::fromStdString((bundle.scratch() / "screen.png").string()));
    return screen;
  }
  std::string seeScreen() const { return "; see " + (bundle.scratch() / "screen.png").string(); }

  // The flight home's check button ("检查 N 项", at the trailing end of the page's header): the box of its fill.
  std::optional<QPoint> checkButton(const QImage& screen) const {
    const QRect window = mainWindow().value_or(QRect());
    const QRect header = QRect(window.right() - 200, window.top() + 38, 200, 70) & screen.rect();
    const QRgb fill = ink(FlightTheme::bg2).rgb();
    QRect box;
    for (int y = header.top(); y <= header.bottom(); ++y)
      for (int x = header.left(); x <= header.right(); ++x)
        if (screen.pixel(x, y) == fill) box |= QRect(x, y, 1, 1);
    if (box.width() < 40 || box.height() < 16) return std::nullopt;
    return box.center();
  }
  // Clicks the check button and waits until the popover shows its first section; the popover's frame.
  QRect openPopover() {
    std::optional<QPoint> button;
    EXPECT_TRUE(pollUntil([&] { return (button = checkButton(grabScreen())).has_value(); }, 30s))
        << "no check button" << seeScreen();
    if (!button) return {};
    x.click(*button);
    std::optional<XWindow> shown;
    EXPECT_TRUE(pollUntil([&] { return (shown = popover()).has_value() && rowName(shown->frame, "辅助功能").has_value(); }, 30s))
        << "the popover did not open" << seeScreen();
    return shown ? shown->frame : QRect();
  }

  // Where a row's name shows in the popover; none while it does not.
  std::optional<QPoint> rowName(const QRect& popoverFrame, const char* name, const QImage& screen = {}) const {
    return findText(screen.isNull() ? grabScreen() : screen, QString::fromUtf8(name), kitFont(13, KitWeight::regular),
                    popoverFrame, ink(Palette::foreground));
  }
  // A row's action text (its trailing 76 points), found beside the row's name.
  static QRect actionArea(const QRect& popoverFrame, QPoint name) {
    return QRect(popoverFrame.left() + 456, name.y() - 11, 96, 22);
  }
  // Pixels of signal ink in `area` of the screen.
  static int inkedIn(const QImage& screen, const QRect& area) {
    const QRect inside = area & screen.rect();
    int inked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) inked += signalInked(screen.pixel(x, y));
    return inked;
  }
  // Whether the row whose name is at `name` is drawn hovered: its action's text in signal ink.
  static bool drawnHovered(const QImage& screen, const QRect& popoverFrame, QPoint name) {
    return inkedIn(screen, actionArea(popoverFrame, name)) >= 6;
  }
  // Whether exactly one row is drawn hovered, the one whose band holds the height `y`: in the popover's column of
  // actions, signal ink only within half a row of `y`.
  static bool onlyRowAtDrawnHovered(const QImage& screen, const QRect& popoverFrame, int y) {
    const QRect column(popoverFrame.left() + 456, popoverFrame.top(), 96, popoverFrame.height());
    const QRect band(column.left(), y - 30, column.width(), 60);
    return inkedIn(screen, band) >= 6 && inkedIn(screen, column) - inkedIn(screen, band) < 6;
  }
  // The centre of a row's action text.
  std::optional<QPoint> actionOf(const QRect& popoverFrame, QPoint name, const char* title) const {
    return findText(grabScreen(), QString::fromUtf8(title), kitFont(13, KitWeight::medium), actionArea(popoverFrame, name),
                    ink(Palette::foreground));
  }

  // Rests the pointer on a row's action, waits until the row is drawn hovered and clicks; false when it never was.
  bool hoverAndClick(const QRect& popoverFrame, QPoint name, const char* title) {
    const std::optional<QPoint> action = actionOf(popoverFrame, name, title);
    if (!action) return false;
    x.movePointer(*action);
    if (!pollUntil([&] { return drawnHovered(grabScreen(), popoverFrame, name); }, 30s)) return false;
    x.click(*action);
    return true;
  }

  // The sheet in front of the window, whole: its title, its primary button's fill (signal green, its dark title on
  // it) and its secondary button's title beside it on the screen, and no pop-up over them.
  ::testing::AssertionResult sheetShownWhole(const char* title, const char* secondary) {
    const QRect window = mainWindow().value_or(QRect());
    const QRect column(window.center().x() - 240, window.top() + 38, 480, window.height() - 38);
    const auto shown = [&](const QImage& screen) {
      // Texts are looked for on the sheet's dark ground: the title in its top, the button beside the green fill.
      const QColor label = ink(SystemColors::label, Appearance::darkAqua);
      if (!findText(screen, QString::fromUtf8(title), kitFont(14, KitWeight::semibold), column.adjusted(0, 0, 0, -column.height() + 100), label))
        return false;
      const QRgb fill = ink(Palette::signal).rgb();
      // The button's face: runs of the fill at least 50 pixels long (the symbol tile's green is smaller).
      QRect primary;
      for (int y = column.top(); y <= column.bottom(); ++y) {
        for (int x = column.left(), run = 0; x <= column.right(); ++x) {
          run = screen.pixel(x, y) == fill ? run + 1 : 0;
          if (run >= 50) primary |= QRect(x - run + 1, y, run, 1);
        }
      }
      if (primary.width() < 60 || primary.height() < 20) return false;
      const QRect buttons(column.left(), primary.top() - 6, primary.left() - column.left(), primary.height() + 12);
      return findText(screen, QString::fromUtf8(secondary), kitFont(13, actionButtonTitleWeight(ActionButtonKind::secondary)),
                      buttons, label).has_value();
    };
    if (pollUntil([&] { return !popover() && shown(grabScreen()); }, 30s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the sheet \"" << title << "\" is not whole in front"
                                         << (popover() ? " (the popover is still mapped)" : "") << seeScreen();
  }
  bool sheetGone(const char* title) {
    const QRect window = mainWindow().value_or(QRect());
    const QRect sheet(window.center().x() - 240, window.top() + 38, 480, 100);
    return pollUntil([&] {
      return !findText(grabScreen(), QString::fromUtf8(title), kitFont(14, KitWeight::semibold), sheet,
                       ink(SystemColors::label, Appearance::darkAqua)).has_value();
    }, 30s);
  }

  // The redaction page in sight: its title in the page's heading.
  bool redactionPageShown() {
    const QRect window = mainWindow().value_or(QRect());
    const QRect heading(window.left() + int(ShellGeometry::kDefaultSidebarWidth), window.top() + 38, 400, 80);
    return pollUntil([&] {
      return !popover() && findText(grabScreen(), QStringLiteral("工具结果脱敏"), kitFont(16, KitWeight::semibold),
                                    heading & window, ink(FlightTheme::text1)).has_value();
    }, 30s);
  }
  // Presses Tab and waits for the ring to move within `area`: its box against `ringless`, a picture of the screen
  // without it, once that box is drawn and differs from `previous`; none when no ring comes.
  std::optional<QRect> tabToNextRing(const QImage& ringless, const QRect& area, const QRect& previous = {}) {
    x.pressKeys("Tab");
    QRect ring;
    if (!pollUntil([&] {
          ring = newRingIn(ringless, grabScreen(), area).box;
          return !ring.isEmpty() && ring != previous;
        }, 30s))
      return std::nullopt;
    return ring;
  }
  // After the page turned: the keyboard is on the new page, so the next Tab draws the ring in the page's part of
  // the window (the sidebar's current item may still be moving to 设置 meanwhile).
  ::testing::AssertionResult nextTabRingsThePage() {
    const QRect window = mainWindow().value_or(QRect());
    const QRect page = window.adjusted(int(ShellGeometry::kDefaultSidebarWidth) + 1, int(ShellGeometry::kTitleStripHeight), 0, 0);
    const QImage ringless = grabScreen();
    if (tabToNextRing(ringless, page)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Tab drew no ring on the page" << seeScreen();
  }

  VirtualDisplay display;
  XScreen x{display.name()};
  std::optional<WindowManager> manager;
  TempBundle bundle;
  std::unique_ptr<ChildProcess> launcher;
};

TEST_P(PopoverOnX, ASheetFromThePopoverStandsAloneInFrontAndNoRowKeepsTheHover) {
  // 查看 on 权限生效说明: the popover goes, the whole sheet shows and Escape (稍后) ends it.
  QRect frame = openPopover();
  ASSERT_FALSE(frame.isEmpty());
  std::optional<QPoint> help = rowName(frame, "权限生效说明");
  std::optional<QPoint> desktop = rowName(frame, "桌面控制");
  ASSERT_TRUE(help && desktop) << "rows not found" << seeScreen();
  ASSERT_FALSE(drawnHovered(grabScreen(), frame, *help)) << "hovered before the pointer came" << seeScreen();
  ASSERT_TRUE(hoverAndClick(frame, *help, "查看")) << "查看 never drawn hovered" << seeScreen();
  ASSERT_TRUE(sheetShownWhole("授权后，什么时候需要重新打开？", "稍后"));
  x.pressKeys("Escape");
  ASSERT_TRUE(sheetGone("授权后，什么时候需要重新打开？")) << "Escape did not end the sheet" << seeScreen();

  // Opened again from its button: the row whose action was used shows no hover. 管理 on 桌面控制 the same way; its
  // sheet takes Return at once.
  frame = openPopover();
  ASSERT_FALSE(frame.isEmpty());
  QImage screen = grabScreen();
  ASSERT_TRUE((help = rowName(frame, "权限生效说明", screen)) && (desktop = rowName(frame, "桌面控制", screen)));
  EXPECT_FALSE(drawnHovered(screen, frame, *help)) << "权限生效说明 kept its hover" << seeScreen();
  ASSERT_TRUE(hoverAndClick(frame, *desktop, "管理")) << "管理 never drawn hovered" << seeScreen();
  ASSERT_TRUE(sheetShownWhole("关闭桌面控制？", "取消"));
  x.pressKeys("Return");
  ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kDisableDesktop) == 1; }, 30s)) << "Return did not answer the sheet";
  ASSERT_TRUE(sheetGone("关闭桌面控制？")) << seeScreen();

  // Once more: neither row is drawn hovered; a row the pointer rests on is, and alone; the heading leaves none.
  frame = openPopover();
  ASSERT_FALSE(frame.isEmpty());
  screen = grabScreen();
  std::optional<QPoint> documents;
  ASSERT_TRUE((help = rowName(frame, "权限生效说明", screen)) && (desktop = rowName(frame, "桌面控制", screen)) &&
              (documents = rowName(frame, "文稿目录", screen)));
  EXPECT_FALSE(drawnHovered(screen, frame, *help)) << "权限生效说明 kept its hover" << seeScreen();
  EXPECT_FALSE(drawnHovered(screen, frame, *desktop)) << "桌面控制 kept its hover" << seeScreen();
  x.movePointer(QPoint(frame.left() + 300, documents->y()));
  ASSERT_TRUE(pollUntil([&] { return drawnHovered(screen = grabScreen(), frame, *documents); }, 30s))
      << "the row under the pointer never drawn hovered" << seeScreen();
  EXPECT_FALSE(drawnHovered(screen, frame, *help) || drawnHovered(screen, frame, *desktop))
      << "another row drawn hovered beside the one under the pointer" << seeScreen();
  const std::optional<QPoint> heading = findText(screen, QStringLiteral("权限与能力"), [] {
    QFont font = kitFont(12, KitWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.48);
    return font;
  }(), frame, ink(Palette::foreground));
  ASSERT_TRUE(heading) << "no heading" << seeScreen();
  x.movePointer(*heading);
  ASSERT_TRUE(pollUntil([&] { return !drawnHovered(screen = grabScreen(), frame, *documents); }, 30s))
      << "the row the pointer left stays hovered" << seeScreen();
  for (const QPoint& row : {*help, *desktop})
    EXPECT_FALSE(drawnHovered(screen, frame, row)) << "a row drawn hovered under the heading's pointer" << seeScreen();

  // The rows move under the resting pointer (a notch of the wheel): the hover goes with the pointer to the row now
  // under it.
  const QPoint resting(frame.left() + 300, documents->y());
  x.movePointer(resting);
  ASSERT_TRUE(pollUntil([&] { return onlyRowAtDrawnHovered(screen = grabScreen(), frame, resting.y()); }, 30s))
      << "the row under the pointer is not the one drawn hovered" << seeScreen();
  x.scrollDown(resting, 1);
  ASSERT_TRUE(pollUntil([&] {
    screen = grabScreen();
    const std::optional<QPoint> moved = rowName(frame, "文稿目录", screen);
    return (!moved || moved->y() < documents->y()) && onlyRowAtDrawnHovered(screen, frame, resting.y());
  }, 30s)) << "after the wheel, the row under the pointer is not the one drawn hovered" << seeScreen();

  // The popover goes with Escape; Ctrl+Q reaches the window and quits through the backend.
  x.pressKeys("Escape");
  ASSERT_TRUE(pollUntil([&] { return !popover(); }, 30s));
  x.pressKeys("ctrl+q");
  const ProcessResult ended = launcher->finish(60s);
  EXPECT_TRUE(ended.exited && ended.status == 0) << ended.err;
}

TEST_P(PopoverOnX, TheRedactionRowsTitleTurnsThePageAndThePopoverLeavesWithIt) {
  // By keys: Tab through the popover until the ring goes round the row's title, then Space.
  QRect frame = openPopover();
  ASSERT_FALSE(frame.isEmpty());
  const QImage ringless = grabScreen();
  const std::optional<QPoint> title = rowName(frame, "工具结果脱敏", ringless);
  ASSERT_TRUE(title) << "no redaction row" << seeScreen();
  QRect ring;
  for (int presses = 0; presses < 12 && !ring.contains(*title); ++presses) {
    const std::optional<QRect> moved = tabToNextRing(ringless, frame, ring);
    ASSERT_TRUE(moved) << "Tab drew no ring in the popover" << seeScreen();
    ring = *moved;
  }
  ASSERT_TRUE(ring.contains(*title)) << "Tab never reached the row's title" << seeScreen();
  x.pressKeys("space");
  ASSERT_TRUE(redactionPageShown()) << "Space on the title did not turn the page, or the popover stayed" << seeScreen();
  EXPECT_TRUE(nextTabRingsThePage());

  // By a click, from 这台 Mac again.
  x.pressKeys("ctrl+bracketleft");
  frame = openPopover();
  ASSERT_FALSE(frame.isEmpty());
  const std::optional<QPoint> clicked = rowName(frame, "工具结果脱敏");
  ASSERT_TRUE(clicked) << seeScreen();
  x.click(*clicked);
  ASSERT_TRUE(redactionPageShown()) << "a click on the title did not turn the page, or the popover stayed" << seeScreen();
  EXPECT_TRUE(nextTabRingsThePage());
}

INSTANTIATE_TEST_SUITE_P(Desktops, PopoverOnX, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

}  // namespace

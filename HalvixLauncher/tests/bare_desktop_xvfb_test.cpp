// The real launcher on a private X server without a window manager, worked through XTEST as a person works it:
// - the folder chooser of "扫描文件夹" by the keyboard alone: a typed folder with a trailing separator opens, Right
//   and Ctrl+Down go into the selected folder, Ctrl+Up and Left in the empty field go out, Return chooses the
//   selected folder (or, with none, the folder shown), and the backend scans what was chosen;
// - the window sizes itself: its right, bottom and left edges and a corner follow the pointer down to the minimum
//   size, the green button and a double click on the title strip fill the screen and give the frame back, the
//   yellow button takes the window off the screen until a second start brings it back as it was; where the system
//   claims to move and resize windows and then nothing does, the window still follows the pointer.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

#include <signal.h>

#include <filesystem>
#include <string>
#include <variant>

#include "kit/KitColor.h"
#include "kit/core/Palette.h"
#include "shell/core/ShellGeometry.h"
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
const QSize kMainWindowSize(920, 760);

// The fake backend's answers: a running background, a paired account (no pairing card over the pages) and an
// empty library.
QJsonArray launchAnswers() {
  return {scripted(kStatus, replyOnly(R"({"running":true})")),
          scripted({"app-control", "--action", "quit"}, replyOnly("{}")),
          scripted({"pairing-account"}, replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")),
          scripted({"machine-library", "--action", "list"}, replyOnly("{}")),
          scripted({"machine-library", "--action", "scan", "--after", "0"}, replyOnly("{}"))};
}

class BareDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
    home = bundle.scratch() / "home";
    fs::create_directories(home);
  }

  // Starts a launcher (the one before must have ended) and waits for its window at its first size, by then
  // taking keys.
  void start(QJsonArray answers = {}) {
    for (const QJsonValue& answer : launchAnswers()) answers.append(answer);
    bundle.writeScenario(answers);
    std::error_code ignored;
    fs::remove(bundle.scratch() / "calls.log", ignored);
    launcher = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()}, environment());
    const std::optional<XWindow> shown = x.waitForWindow([&](const XWindow& candidate) {
      launcher->stillRunningAfter(0ms);
      return candidate.mapped && candidate.pid == launcher->pid() && candidate.frame.size() == kMainWindowSize;
    });
    ASSERT_TRUE(shown) << "no main window";
    window = shown->id;
    ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kStatus) >= 1; })) << "the launch never asked for the backend's state";
  }

  // What each start of the launcher is given: the display and a home of its own.
  std::vector<EnvChange> environment() const { return bundle.desktopEnv(display.name(), {{"HOME", home.string()}}); }

  // The main window's frame on the screen, none while it is not shown.
  std::optional<QRect> frame() const {
    for (const XWindow& shown : x.shownWindowsOf(launcher->pid()))
      if (shown.id == window) return shown.frame;
    return std::nullopt;
  }

  // Whether the frame comes to be `wanted`; the one seen last goes to the failure's message.
  ::testing::AssertionResult frameBecomes(const QRect& wanted) {
    if (pollUntil([&] { return frame() == wanted; }, 20s)) return ::testing::AssertionSuccess();
    const QRect seen = frame().value_or(QRect());
    return ::testing::AssertionFailure() << "the frame is " << seen.x() << "," << seen.y() << " " << seen.width()
                                         << "x" << seen.height() << ", not " << wanted.x() << "," << wanted.y() << " "
                                         << wanted.width() << "x" << wanted.height();
  }

  // A drag with the left button from `from` by `by`.
  void drag(QPoint from, QPoint by) {
    x.pressButton(from);
    x.movePointer(from + by);
    x.releaseButton(from + by);
  }

  void expectCleanQuit() {
    kill(launcher->pid(), SIGTERM);
    const ProcessResult result = launcher->finish(60s);
    EXPECT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
  }

  VirtualDisplay display;
  XScreen x{display.name()};
  TempBundle bundle;
  fs::path home;
  std::unique_ptr<ChildProcess> launcher;
  std::uint32_t window = 0;
};

// ---- The folder chooser ---------------------------------------------------------------------------------------

// A key chord for XScreen::pressKeys, or text to type.
struct Typed {
  std::string text;
};
using Key = std::variant<std::string, Typed>;

// Each round a fresh launcher: Skills, "扫描文件夹", the keys, and the scan of the folder chosen. The rounds are
// laid out so that a key that did nothing, or did something else, ends in another folder.
TEST_F(BareDesktop, TheScanFolderChooserIsWorkedByTheKeysAlone) {
  for (const char* folder : {"Alpha/Beta/Gamma", "Alpha/Omega", "Documents"}) fs::create_directories(home / folder);
  const QString homePath = QDir::cleanPath(QString::fromStdString(home.string()));
  const struct {
    const char* what;
    std::vector<Key> keys;
    QString chosen;
  } rounds[] = {
      {"a typed folder with a separator opens, Right goes into the selected folder, Return chooses the selected one",
       {Typed{"Alpha/"}, "Return", "Down", "Right", "Down", "Return"},
       homePath + "/Alpha/Beta/Gamma"},
      {"Ctrl+Down goes in, Ctrl+Up and Left in the empty field go out, Return with nothing selected chooses the "
       "folder shown",
       {"Down", "ctrl+Down", "Down", "ctrl+Down", "ctrl+Up", "Left", "Return"},
       homePath},
  };
  // The chooser's confirming button, in the signal colour of either appearance, low on the sheet.
  const auto sheetShown = [&](const QRect& frame) {
    const QImage screen = x.grab(QRect(frame.left() + 460, frame.top() + 400, 340, 160));
    for (const Appearance appearance : {Appearance::darkAqua, Appearance::aqua}) {
      const QRgb signal = toQColor(Palette::signal.resolve(appearance)).rgb();
      int matching = 0;
      for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) matching += (screen.pixel(x, y) & 0xFFFFFF) == (signal & 0xFFFFFF);
      if (matching > 200) return true;
    }
    return false;
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.what);
    const QStringList scan{"machine-library", "--action", "scan", "--after", "0", "--file", round.chosen};
    start({scripted(scan, replyOnly("{}"))});
    const QRect frame = *this->frame();
    // Skills, the sidebar's second item.
    x.click(frame.topLeft() + QPoint(60, int(ShellGeometry::kTitleStripHeight) + 10 + 34 + 16));
    // "扫描文件夹" at the page's top right answers once the page's first scan is over: pressed until the sheet shows.
    const QPoint scanButton = frame.topLeft() + QPoint(frame.width() - 69, 79);
    bool shown = false;
    for (int press = 0; press < 10 && !shown; ++press) {
      x.click(scanButton);
      shown = pollUntil([&] { return sheetShown(frame); }, 3s);
    }
    ASSERT_TRUE(shown) << "no chooser";
    for (const Key& key : round.keys) {
      if (const auto* typed = std::get_if<Typed>(&key))
        ASSERT_TRUE(x.type(typed->text));
      else
        x.pressKeys(std::get<std::string>(key));
    }
    EXPECT_TRUE(pollUntil([&] { return bundle.callsOf(scan) == 1; }, 30s)) << "no scan of " << round.chosen.toStdString();
    expectCleanQuit();
  }
}

// ---- The window sizing itself ---------------------------------------------------------------------------------

TEST_F(BareDesktop, TheEdgesAndACornerResizeTheWindowDownToItsMinimumSize) {
  start();
  QRect expected = *frame();
  const QSize minimum = ShellGeometry::kMinimumContentSize.toSize();
  const struct {
    const char* what;
    QPoint from;  // in the window
    QPoint by;
    QMargins grows;
  } drags[] = {
      {"the right edge out", {-2, 380}, {80, 0}, {0, 0, 80, 0}},
      {"the bottom edge out", {400, -2}, {0, 60}, {0, 0, 0, 60}},
      {"the left edge out", {1, 380}, {-100, 0}, {100, 0, 0, 0}},
      {"the right edge in", {-2, 300}, {-50, 10}, {0, 0, -50, 0}},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.what);
    const QPoint from(expected.left() + (d.from.x() < 0 ? expected.width() + d.from.x() : d.from.x()),
                      expected.top() + (d.from.y() < 0 ? expected.height() + d.from.y() : d.from.y()));
    drag(from, d.by);
    expected = expected.marginsAdded(d.grows);
    ASSERT_TRUE(frameBecomes(expected));
  }
  // The bottom-right corner dragged far up and left stops at the minimum size; the top-left corner stays.
  drag(expected.bottomRight() - QPoint(1, 1), QPoint(-600, -400));
  ASSERT_TRUE(frameBecomes(QRect(expected.topLeft(), minimum)));
  expectCleanQuit();
}

TEST_F(BareDesktop, ZoomFillsTheScreenAndGivesTheFrameBackAndMinimiseHidesTheWindowUntilTheNextStart) {
  start();
  const QRect normal = *frame();
  const QRect screen = x.bounds();
  const auto windowButton = [&](const QRect& at, int index) { return at.topLeft() + QPoint(20 + 20 * index, 19); };
  x.click(windowButton(normal, 2));
  ASSERT_TRUE(frameBecomes(screen)) << "the green button";
  // Nothing here iconifies a window: the yellow button takes it off the screen, and a later start of Halvix brings
  // it back zoomed, still knowing the frame to give back.
  x.click(windowButton(screen, 1));
  ASSERT_TRUE(pollUntil([&] { return !frame(); }, 20s)) << "the yellow button left the window on the screen";
  const ProcessResult second = runProcess({bundle.launcher().string()}, environment(), 60s);
  ASSERT_TRUE(second.exited && second.status == 0) << "the later start did not hand over: " << second.err;
  ASSERT_TRUE(frameBecomes(screen)) << "the later start";
  x.click(windowButton(screen, 2));
  ASSERT_TRUE(frameBecomes(normal)) << "the green button again";
  // A double click on the title strip's empty stretch does the same.
  for (const QRect& from : {normal, screen}) {
    const QPoint strip = from.topLeft() + QPoint(300, 10);
    x.click(strip);
    x.click(strip);
    ASSERT_TRUE(frameBecomes(from == normal ? screen : normal)) << "a double click on the title strip";
  }
  expectCleanQuit();
}

// A system that says it moves and resizes windows (_NET_SUPPORTED names _NET_WM_MOVERESIZE) but has nobody doing
// it: the request goes to the root window and nothing moves, so the window follows the pointer itself once it is
// clear that nothing will. The pointer stays inside the window, where it still reaches the window after the
// request. A resize is asked for at the press, a move once the pointer has gone a drag's distance.
TEST_F(BareDesktop, WhereTheSystemTakesTheRequestAndNothingMovesTheWindowFollowsThePointerItself) {
  x.claimSupported({"_NET_SUPPORTED", "_NET_WM_MOVERESIZE"});
  start();
  QRect expected = *frame();
  const QPoint edge(expected.right() - 1, expected.center().y());
  x.pressButton(edge);
  ASSERT_TRUE(x.waitForMoveResizeRequest(3)) << "no resize of the right edge asked of the system";
  x.movePointer(edge - QPoint(70, 0));
  x.releaseButton(edge - QPoint(70, 0));
  expected.setWidth(expected.width() - 70);
  ASSERT_TRUE(frameBecomes(expected)) << "the right edge";

  const QPoint strip = expected.topLeft() + QPoint(300, 10);
  x.pressButton(strip);
  x.movePointer(strip - QPoint(20, 0));
  ASSERT_TRUE(x.waitForMoveResizeRequest(8)) << "no move asked of the system";
  x.movePointer(strip + QPoint(50, 40));
  x.releaseButton(strip + QPoint(50, 40));
  ASSERT_TRUE(frameBecomes(expected.translated(50, 40))) << "the title strip";
  expectCleanQuit();
}

}  // namespace

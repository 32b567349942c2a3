// The real launcher on a private X server under a real window manager (openbox), used as a person uses it there:
// the window's own buttons clicked through XTEST, the window brought back as a task bar or Alt+Tab brings it
// (_NET_ACTIVE_WINDOW), closed from a task bar (WM_DELETE_WINDOW), and Halvix started again. Whatever the manager
// did to the window before, the later start shows it: viewable, in the normal state, in front and with the
// keyboard. The same holds for a manager that starts after the launcher and one that ends under it: the yellow
// button minimises through whichever manager runs at the press, and where none does the window leaves the screen
// by itself until the next start.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <signal.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include "Polling.h"
#include "VirtualDisplay.h"
#include "WindowManager.h"
#include "XScreen.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

const QStringList kStatus{"app-control", "--action", "status"};
const QStringList kQuit{"app-control", "--action", "quit"};
const QSize kMainWindowSize(920, 760);
// The window buttons' centres from the window's top left corner: close (red) and minimise (yellow).
const QPoint kCloseButton(20, 19);
const QPoint kMinimiseButton(40, 19);

// What a person does to the main window, or to the desktop, before starting Halvix again.
enum class Step { minimise, bringBack, close, closeFromTaskBar, startManager, endManager };

const char* nameOf(Step step) {
  switch (step) {
    case Step::minimise: return "minimise";
    case Step::bringBack: return "bring back";
    case Step::close: return "close";
    case Step::closeFromTaskBar: return "close from the task bar";
    case Step::startManager: return "start the window manager";
    case Step::endManager: return "end the window manager";
  }
  return "?";
}

const char* nameOf(WmState state) {
  switch (state) {
    case WmState::none: return "no WM_STATE";
    case WmState::withdrawn: return "Withdrawn";
    case WmState::normal: return "Normal";
    case WmState::iconic: return "Iconic";
  }
  return "?";
}

class UnderAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (!WindowManager::available()) GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && x.connected()) << "the X server did not start";
    if (managedFromTheStart) {
      ASSERT_NO_FATAL_FAILURE(startManager());
    }
    // Paired, so that no pairing card lies over the pages.
    bundle.writeScenario(
        {scripted(kStatus, replyOnly(R"({"running":true})")), scripted(kQuit, replyOnly("{}")),
         scripted({"pairing-account"}, replyOnly(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})"))});
  }

  void startManager() {
    manager.emplace(display.name());
    ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
  }

  // Starts the launcher and waits for its main window, shown at its first size (managed, while a manager runs), and
  // for the launch to ask the backend for its state (by then the window takes keys).
  void startLauncher() {
    launcher = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()},
                                              bundle.desktopEnv(display.name()));
    std::optional<XWindow> shown;
    pollUntil([&] {
      launcher->stillRunningAfter(0ms);
      for (const XWindow& candidate : manager ? x.managedWindows() : x.windows())
        if (candidate.pid == launcher->pid() && candidate.mapped && candidate.frame.size() == kMainWindowSize)
          shown = candidate;
      return shown.has_value();
    });
    ASSERT_TRUE(shown) << "the main window never showed";
    window = shown->id;
    ASSERT_TRUE(pollUntil([&] { return bundle.callsOf(kStatus) >= 1; })) << "the launch never asked for the backend's state";
  }

  // What the screen says of the main window, for a failure's message.
  std::string described() const {
    std::ostringstream text;
    const std::optional<XWindow> seen = x.windowOnScreen(window);
    text << (seen && seen->mapped ? "viewable" : "not viewable") << ", " << nameOf(x.wmState(window))
         << (x.activeWindow() == window ? ", active" : ", not active")
         << (x.inputFocus() == window ? ", with the keyboard" : ", without the keyboard");
    return text.str();
  }

  bool viewable() const {
    const std::optional<XWindow> seen = x.windowOnScreen(window);
    return seen && seen->mapped;
  }

  // Whether the main window comes to be shown as a person wants it after a start: viewable with the keyboard, and
  // where a manager runs in its normal state and the one it says is active.
  ::testing::AssertionResult shownInFront() const {
    if (pollUntil([&] {
          const bool managedInFront = x.wmState(window) == WmState::normal && x.activeWindow() == window;
          return viewable() && x.inputFocus() == window && (!manager || managedInFront);
        }, 20s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the main window is " << described();
  }

  void click(QPoint inWindow) {
    const std::optional<XWindow> seen = x.windowOnScreen(window);
    ASSERT_TRUE(seen && seen->mapped) << "the main window is not shown";
    x.click(seen->frame.topLeft() + inWindow);
  }

  // Does `step` the way a person does it, and waits until the window manager has done what it asks.
  void take(Step step) {
    switch (step) {
      case Step::minimise:
        click(kMinimiseButton);
        // Without a manager nothing iconifies the window: it only leaves the screen.
        ASSERT_TRUE(pollUntil([&] { return (!manager || x.wmState(window) == WmState::iconic) && !viewable(); }, 20s))
            << "not minimised: " << described();
        ASSERT_TRUE(launcher->stillRunningAfter(0ms)) << "minimising the window ended the launcher";
        return;
      case Step::bringBack:
        x.requestActivation(window);
        ASSERT_TRUE(pollUntil([&] { return x.wmState(window) == WmState::normal && viewable(); }, 20s))
            << "not brought back: " << described();
        return;
      case Step::close:
      case Step::closeFromTaskBar:
        if (step == Step::close)
          click(kCloseButton);
        else
          x.requestClose(window);
        // Closed, the window is withdrawn: neither shown nor iconified.
        ASSERT_TRUE(pollUntil([&] {
          const WmState state = x.wmState(window);
          return !viewable() && state != WmState::iconic && state != WmState::normal;
        }, 20s)) << "not closed: " << described();
        ASSERT_TRUE(launcher->stillRunningAfter(0ms)) << "closing the window ended the launcher";
        return;
      case Step::startManager: {
        // Whether the window was shown is read before the manager starts: while the manager frames it, the window
        // is off the screen until the frame is shown.
        const bool shownBefore = viewable();
        ASSERT_NO_FATAL_FAILURE(startManager());
        // It takes the windows that were shown before it: it frames them, lists them among its clients and says
        // they are in their normal state.
        if (shownBefore) {
          ASSERT_TRUE(pollUntil([&] {
            const std::vector<XWindow> managed = x.managedWindows();
            const bool listed = std::any_of(managed.begin(), managed.end(),
                                            [&](const XWindow& candidate) { return candidate.id == window; });
            return listed && x.wmState(window) == WmState::normal && viewable();
          }, 20s))
              << "the window manager did not take the window: " << described();
        }
        return;
      }
      case Step::endManager:
        manager.reset();
        // The server lets the selection go once it has seen the manager's connection close.
        ASSERT_TRUE(pollUntil([&] { return !x.windowManagerRuns(); }, 20s)) << "the window manager did not end";
        return;
    }
  }

  // One launcher through every road in turn, each followed by a later start that must show the window.
  void travel(const std::vector<std::vector<Step>>& roads) {
    for (const std::vector<Step>& road : roads) {
      std::string named;
      for (const Step step : road) named += std::string(named.empty() ? "" : ", ") + nameOf(step);
      SCOPED_TRACE(named + ", start again");
      for (const Step step : road) ASSERT_NO_FATAL_FAILURE(take(step)) << nameOf(step);
      const ProcessResult second = runProcess({bundle.launcher().string()}, bundle.desktopEnv(display.name()), 60s);
      ASSERT_TRUE(second.exited && second.status == 0) << "the later start did not hand over: " << second.err;
      ASSERT_TRUE(shownInFront());
    }
  }

  // The keyboard is the window's: Ctrl+Q quits through the backend.
  void quitByKeys() {
    x.pressKeys("ctrl+q");
    const ProcessResult ended = launcher->finish(60s);
    EXPECT_TRUE(ended.exited && ended.status == 0) << ended.err;
    EXPECT_EQ(bundle.callsOf(kQuit), 1);
  }

  bool managedFromTheStart = true;

  VirtualDisplay display;
  XScreen x{display.name()};
  std::optional<WindowManager> manager;
  TempBundle bundle;
  std::unique_ptr<ChildProcess> launcher;
  std::uint32_t window = 0;
};

TEST_F(UnderAWindowManager, AStartAfterWhateverTheManagerDidShowsTheWindowInFrontWithTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(startLauncher());
  ASSERT_TRUE(shownInFront()) << "at the launch";
  // Each road begins where the one before left the window, shown.
  ASSERT_NO_FATAL_FAILURE(travel({
      {Step::minimise, Step::bringBack, Step::close},
      {Step::close},
      {Step::minimise},
      {Step::minimise, Step::closeFromTaskBar},
  }));
  quitByKeys();
}

// The launcher starts on a bare screen; a manager comes later and goes again while it runs.
class AWindowManagerThatComesAndGoes : public UnderAWindowManager {
 protected:
  AWindowManagerThatComesAndGoes() { managedFromTheStart = false; }
};

TEST_F(AWindowManagerThatComesAndGoes, TheYellowButtonMinimisesThroughWhicheverRunsAndALaterStartShowsTheWindow) {
  ASSERT_NO_FATAL_FAILURE(startLauncher());
  ASSERT_TRUE(shownInFront()) << "at the launch";
  ASSERT_NO_FATAL_FAILURE(travel({
      // Off the screen with no manager.
      {Step::minimise},
      // Iconified by a manager that came while the window was shown.
      {Step::startManager, Step::minimise},
      // Iconified, and the manager ends (it gives its windows back mapped).
      {Step::minimise, Step::endManager},
      // Off the screen again on the bare screen.
      {Step::minimise},
  }));
  quitByKeys();
}

}  // namespace

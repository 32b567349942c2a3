// The launcher's demo on a display, ended by a signal to the process a person started (SIGTERM, SIGHUP, SIGKILL),
// also after the launcher restarted itself detached, and ended as a person ends it (Ctrl+Q in the launcher that a
// restart opened): nothing it started outlives it (the launchers, the fake relay, the fake backend's processes), and
// its private temporary folder under /tmp is gone as after a normal end. The test is a child subreaper, so every
// process of the demo's tree that loses its parent becomes the test's child: once the demo's output has ended and
// it was reaped, the test's children are exactly what the demo left running.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "DemoLogs.h"
#include "DemoProcesses.h"
#include "KitTestSupport.h"
#include "LauncherPlaces.h"
#include "Polling.h"
#include "TourActions.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "support/DemoOnDisplay.h"

namespace {

std::set<pid_t> liveChildren() {
  std::set<pid_t> live;
  for (const ChildEntry& child : childrenOf(getpid()))
    if (child.state != 'Z') live.insert(child.pid);
  return live;
}

std::string commandOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::replace(command.begin(), command.end(), '\0', ' ');
  return command;
}

// A variable of a running process's environment.
QString environmentOf(pid_t pid, const QByteArray& name) {
  QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& entry : file.readAll().split('\0'))
    if (entry.startsWith(name + '=')) return QString::fromLocal8Bit(entry.mid(name.size() + 1));
  return {};
}

struct Case {
  const char* what;
  int signal;         // 0: no signal, the person quits the launcher (Ctrl+Q) and the demo ends with it
  bool restartFirst;  // the launcher restarts itself first: the one that then runs was started detached
};

class DemoSignals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    ensureApplication();  // the launcher's fonts, to find its texts
  }

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
    ours = liveChildren();
  }

  // Ends and reaps whatever a case left, so the next one starts clean.
  void clearUp() {
    for (const pid_t pid : liveChildren())
      if (!ours.count(pid)) kill(pid, SIGKILL);
    for (const ChildEntry& child : childrenOf(getpid()))
      if (!ours.count(child.pid)) waitpid(child.pid, nullptr, 0);
  }

  // Restarts the launcher from the settings page as a person does (重启, then 仍然重启 over the App session still
  // pending); true once the new launcher's window is shown and the relay has heard from it.
  bool restart(DemoOnDisplay& demo) {
    TourActions hands(screen, demo.window, demo.launcher, demo.backendLog(), demo.desktopLog());
    if (!hands.clickToChange(LauncherPlaces::settingsItem) ||
        !hands.scrollPage(LauncherPlaces::settingsScrollToEnd, LauncherPlaces::settingsStill))
      return false;
    const auto button = waitForButton(screen, QStringLiteral("重启"), ActionButtonKind::secondary, Appearance::aqua,
                                      TourActions::pageArea.translated(demo.window.topLeft()));
    if (!button) return false;
    screen.click(*button);
    const auto anyway = waitForSheetButton(screen, demo.window, QStringLiteral("仍然重启"), ActionButtonKind::danger);
    if (!anyway) return false;
    const pid_t before = demo.launcher;
    const auto heard = credentialedRequestTimes(demo.relayLog(), DemoOnDisplay::deviceToken).size();
    screen.click(*anyway);
    const std::optional<XWindow> again = screen.waitForWindow([&](const XWindow& each) {
      return each.mapped && !each.popup && each.pid && *each.pid != before && each.frame.size() == demo.window.size();
    });
    if (!again) return false;
    demo.launcher = *again->pid;
    // The new launcher opens on 这台 Mac, whose relay client asks the relay.
    return pollUntil(
        [&] { return credentialedRequestTimes(demo.relayLog(), DemoOnDisplay::deviceToken).size() > heard; });
  }

  VirtualDisplay display;
  XScreen screen{display.name()};
  std::set<pid_t> ours;  // the test's own children (the X server)
};

TEST_F(DemoSignals, NothingItStartedOutlivesItAndItsTemporaryFolderGoes) {
  const Case cases[] = {{"SIGTERM", SIGTERM, false},
                        {"SIGHUP", SIGHUP, false},
                        {"SIGKILL", SIGKILL, false},
                        {"SIGKILL after a restart", SIGKILL, true},
                        {"Ctrl+Q after a restart", 0, true}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("launcher"));
    {
      DemoOnDisplay demo(display.name(), out);
      ASSERT_TRUE(demo.waitUntilShown(screen)) << demo.problem;
      const QString temporary = environmentOf(demo.launcher, "TMPDIR");
      ASSERT_TRUE(temporary.startsWith(QStringLiteral("/tmp/")) && QFileInfo(temporary).isDir())
          << temporary.toStdString();
      if (each.restartFirst) ASSERT_TRUE(restart(demo)) << "the launcher did not restart";

      // The process started holds the demo, which runs in a child of it.
      const std::vector<ChildEntry> held = childrenOf(demo.pid());
      ASSERT_EQ(held.size(), 1u);
      if (each.signal) {
        ASSERT_EQ(kill(demo.pid(), each.signal), 0);
      } else {
        // Without a window manager the keys go to the window under the pointer.
        screen.movePointer(demo.window.center());
        screen.pressKeys("ctrl+q");
      }
      // Its output ends once nothing of it holds it any more; then it is reaped.
      const testing_support::ProcessResult ended = demo.process().finish(std::chrono::seconds(90));
      EXPECT_FALSE(ended.timedOut) << "something of the demo still holds its output";
      if (each.signal) {
        EXPECT_FALSE(ended.exited) << "exit status " << ended.status;
        EXPECT_EQ(ended.status, each.signal) << "it ended as the signal ends a program";
      } else {
        EXPECT_TRUE(ended.exited && ended.status == 0) << (ended.exited ? "exit status " : "signal ") << ended.status;
      }
      // Killed, the holder could wait for nothing: the demo, now the test's, ends what it started, then itself.
      if (each.signal == SIGKILL) EXPECT_EQ(waitpid(held.front().pid, nullptr, 0), held.front().pid);

      std::string left;
      for (const pid_t pid : liveChildren())
        if (!ours.count(pid)) left += "\n  " + std::to_string(pid) + " " + commandOf(pid);
      EXPECT_TRUE(left.empty()) << "still running after the demo:" << left;
      EXPECT_FALSE(QFileInfo::exists(temporary)) << temporary.toStdString();
      // Its own folder stays as after a normal end: the logs are there.
      EXPECT_TRUE(QFileInfo(demo.relayLog()).isFile());
      EXPECT_TRUE(QFileInfo(demo.backendLog()).isFile());
    }
    clearUp();
  }
}

}  // namespace

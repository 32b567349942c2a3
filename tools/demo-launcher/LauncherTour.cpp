#include "LauncherTour.h"

#include "PagePicture.h"
#include "Polling.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

#include <QDir>
#include <QProcess>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// The main window as the launcher opens it on a 1440 x 900 screen: 920 x 760, a 38-point title strip and a
// 220-point sidebar; the points below are in the window's own coordinates.
constexpr QSize kWindowSize(920, 760);
const QRect kPageArea(222, 39, 920 - 222, 760 - 39);
const QRect kFeedArea(222, 490, 920 - 222, 220);

// Where a user clicks: the sidebar's items (32 high, 2 apart, from 10 below the strip; the settings item in
// the bottom area), the Skills and MCP pages' group headings (32 high, from 175; a sub-heading's triangle
// sits 17 further right), the first session of the sidebar's history tree and the history page's
// "项目记录" button.
const QPoint kSkillsItem(60, 98), kMcpItem(60, 132), kHistoryItem(60, 166), kSettingsItem(60, 706);
QPoint heading(int row, bool sub = false) { return QPoint(sub ? 296 : 279, 175 + 32 * row); }
const QPoint kFirstSession(97, 262);
const QPoint kProjectRecords(783, 79);
// The sidebar's history tree, below its "最近会话" caption.
const QRect kTreeArea(8, 222, 204, 400);

// Teal of the done and granted states, and the failure red, in the dark and the light appearance.
const QRgb kTeal[] = {qRgb(0x2D, 0xD4, 0xBF), qRgb(0x00, 0x79, 0x6D)};
const QRgb kRed[] = {qRgb(0xF0, 0x5D, 0x5E), qRgb(0xB3, 0x26, 0x1E)};

int pixelsNearAny(const QImage& picture, const QRect& area, const QRgb (&colours)[2]) {
  return PagePicture::pixelsNear(picture, area, colours[0]) + PagePicture::pixelsNear(picture, area, colours[1]);
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Page {
  QString file;
  QString shows;
  std::vector<QPoint> clicks;
  // The least share of the page area that must be drawn on for the page to count as filled (0: not judged so).
  double minimumInk;
  // Anything further the picture must show; empty when fine, else what is missing.
  std::function<QString(const QImage&)> alsoShows;
};

QString homeShowsCalls(const QImage& picture) {
  const int teal = pixelsNearAny(picture, kFeedArea, kTeal);
  const int red = pixelsNearAny(picture, kFeedArea, kRed);
  if (teal < 40 || red < 20) return QStringLiteral("no finished and failed calls in the live feed");
  return {};
}

QString treeShowsSessions(const QImage& picture) {
  if (PagePicture::ink(picture, kTreeArea) < 0.05) return QStringLiteral("no sessions in the sidebar's history tree");
  return {};
}

QString settingsShowsGrants(const QImage& picture) {
  if (pixelsNearAny(picture, kPageArea, kTeal) < 400) return QStringLiteral("no granted permissions or switched-on capabilities");
  return {};
}

std::vector<Page> tour() {
  return {
      {QStringLiteral("home.png"),
       QStringLiteral("这台 Mac: the relay connected, its AI clients and machines in the diagram, calls flowing in the live feed"),
       // The diagram's moving glow makes its share of drawn pixels vary; the live feed tells instead.
       {}, 0, homeShowsCalls},
      {QStringLiteral("skills.png"),
       QStringLiteral("Skills: added and found skills by source (Claude and Codex opened), one in conflict, one disabled"),
       // Headings open from the bottom up, so a click never moves the headings above it.
       {kSkillsItem, heading(1), heading(3, true), heading(2, true), heading(0), heading(2, true), heading(1, true)},
       0.055, {}},
      {QStringLiteral("mcp.png"), QStringLiteral("MCP: added and found server entries by client configuration, one in conflict"),
       {kMcpItem, heading(1), heading(0), heading(3, true), heading(2, true), heading(1, true)}, 0.045, {}},
      {QStringLiteral("history.png"),
       QStringLiteral("会话历史: the sessions by folder in the sidebar, the first one chosen: its tool statistics and task plans"),
       {kHistoryItem, kFirstSession}, 0.06, treeShowsSessions},
      {QStringLiteral("plans.png"), QStringLiteral("任务计划: the plan snapshots of this Mac, the newest chosen with its steps"),
       {kProjectRecords}, 0.09, {}},
      {QStringLiteral("settings.png"),
       QStringLiteral("设置: the paired account, permissions with Screen Recording missing, capabilities and browsers"),
       {kSettingsItem}, 0.12, settingsShowsGrants},
  };
}

// The window's picture once its page area stops changing (replies drawn, the tree and rows laid out), or
// after a few seconds.
QImage settledPicture(XScreen& screen, const QRect& window) {
  QImage last = screen.grab(window);
  for (int i = 0; i < 20; ++i) {
    pause(250);
    QImage next = screen.grab(window);
    if (!next.isNull() && next == last) return next;
    last = std::move(next);
  }
  return last;
}

void stop(QProcess& launcher) {
  // The system's way to ask for a quit; the launcher confirms it with the (fake) backend first.
  launcher.terminate();
  if (!launcher.waitForFinished(10000)) {
    launcher.kill();
    launcher.waitForFinished(5000);
  }
}

}  // namespace

bool LauncherTour::run() {
  if (!VirtualDisplay::available()) {
    found << QStringLiteral("Xvfb is missing (scripts/setup installs it)");
    return false;
  }
  VirtualDisplay display;
  if (!display.running()) {
    found << QStringLiteral("the virtual X server did not start");
    return false;
  }
  QProcess launcher;
  launcher.setProcessEnvironment(setting.launcherEnvironment(QString::fromStdString(display.name())));
  launcher.setStandardOutputFile(setting.launcherLog());
  launcher.setProcessChannelMode(QProcess::MergedChannels);
  launcher.start(setting.launcher(), {});
  if (!launcher.waitForStarted(10000)) {
    found << QStringLiteral("the launcher did not start");
    return false;
  }
  XScreen screen(display.name());
  std::optional<QRect> window;
  pollUntil([&] {
    window = screen.topLevelWindow();
    return (window && window->size() == kWindowSize) || launcher.state() != QProcess::Running;
  });
  if (!window || window->size() != kWindowSize) {
    found << QStringLiteral("the launcher's main window did not appear (see %1)").arg(setting.launcherLog());
    stop(launcher);
    return false;
  }
  // The home page fills as the relay's first snapshot and calls arrive.
  const std::vector<Page> pages = tour();
  pollUntil([&] { return pages.front().alsoShows(screen.grab(*window)).isEmpty(); });

  const QPoint away = screen.bounds().bottomRight() - QPoint(4, 4);
  // The pictures' lines line up on their longest name.
  const qsizetype column = shownPath(QDir(setting.paths().out).filePath(QStringLiteral("settings.png"))).size();
  QImage previous;
  for (const Page& page : pages) {
    for (const QPoint& point : page.clicks) {
      screen.click(window->topLeft() + point);
      pause(400);
    }
    // The pointer leaves the window, so no hover shows in the picture.
    screen.movePointer(away);
    // The home page never stands still (packets, durations): it is taken as soon as it shows the calls.
    const QImage picture = page.clicks.empty() ? screen.grab(*window) : settledPicture(screen, *window);
    const QString path = QDir(setting.paths().out).filePath(page.file);
    if (picture.isNull() || !picture.save(path)) {
      found << QStringLiteral("%1: no picture could be taken").arg(page.file);
      continue;
    }
    const double ink = PagePicture::ink(picture, kPageArea);
    if (ink < page.minimumInk) {
      found << QStringLiteral("%1: the page shows too little (%2 % drawn on, at least %3 % expected)")
                   .arg(page.file)
                   .arg(ink * 100, 0, 'f', 1)
                   .arg(page.minimumInk * 100, 0, 'f', 1);
    }
    if (!previous.isNull() && PagePicture::changed(previous, picture, kPageArea) < 0.05)
      found << QStringLiteral("%1: the page did not change from the one before").arg(page.file);
    if (page.alsoShows) {
      const QString missing = page.alsoShows(picture);
      if (!missing.isEmpty()) found << page.file + QStringLiteral(": ") + missing;
    }
    std::cout << "  " << shownPath(path).leftJustified(column).toStdString() << "  "
              << page.shows.toStdString() << "\n";
    previous = picture;
  }
  stop(launcher);
  return found.isEmpty();
}
